#include "cli/output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/dos_path.h"

namespace vigilor::cli {

namespace fs = std::filesystem;

std::streamsize FdStreamBuf::xsputn(const char* s, std::streamsize n) {
    sink_.write(std::string_view(s, static_cast<std::size_t>(n)));
    return sink_.error() ? 0 : n;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

int FdStreamBuf::sync() {
    return sink_.flush() ? -1 : 0;
}

int stream_error(std::ostream& stream) {
    if (auto* fd = dynamic_cast<FdStreamBuf*>(stream.rdbuf()); fd && fd->error())
        return fd->error();
    return stream ? 0 : EIO;
}

void StreamSink::write(std::string_view bytes) {
    stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    written_ += bytes.size();
}

int StreamSink::flush() {
    stream_.flush();
    return error();
}

namespace {

// The temporary file of a run, removed when a signal ends the program before the rename: only
// async-signal-safe calls touch it in the handler.
char pending_temporary[PATH_MAX + 1];
volatile sig_atomic_t has_pending_temporary = 0;

constexpr int fatal_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
struct sigaction previous_actions[std::size(fatal_signals)];

void remove_temporary_and_reraise(int sig) {
    if (has_pending_temporary) ::unlink(pending_temporary);
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i)
        if (fatal_signals[i] == sig) ::sigaction(sig, &previous_actions[i], nullptr);
    ::raise(sig);
}

void install_signal_cleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
        ::sigaction(fatal_signals[i], nullptr, &previous_actions[i]);
        // A signal ignored when the program started stays ignored.
        if (previous_actions[i].sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = remove_temporary_and_reraise;
        sigemptyset(&sa.sa_mask);
        ::sigaction(fatal_signals[i], &sa, nullptr);
    }
}

void set_pending_temporary(const fs::path& path) {
    install_signal_cleanup();
    has_pending_temporary = 0;
    std::string text = path.string();
    if (text.size() > PATH_MAX) return;
    std::memcpy(pending_temporary, text.c_str(), text.size() + 1);
    has_pending_temporary = 1;
}

void clear_pending_temporary() {
    has_pending_temporary = 0;
}

mode_t current_umask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The same file, whatever names lead to it (links, letter case through the volume mapping).
// Two names of which neither exists yet are the same file when they lead to the same place:
// writing the report there would create the file the other name stands for.
bool same_file(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    const bool a_exists = ::stat(a.c_str(), &sa) == 0, b_exists = ::stat(b.c_str(), &sb) == 0;
    if (a_exists || b_exists)
        return a_exists && b_exists && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

}  // namespace

std::string refused_output(const std::string& output, std::initializer_list<fs::path> read_files) {
    if (output == "-") return {};
    for (const auto& own : read_files) {
        if (same_file(output, own)) return "is a file the report reads; choose another output";
    }
    // The files the console writes for the server and paging modules are not outputs either, as
    // the console's own report command refuses them.
    for (const char* dos : {"SYS:\\SYSTEM\\VIGILOR.BIN", "SYS:\\VIGILOR\\VGPAGE.INI"}) {
        auto module_file = platform::resolve_dos_path(dos);
        if (module_file && same_file(output, *module_file))
            return "is a file of the server or paging module; choose another output";
    }
    return {};
}

struct CommandOutput::File {
    fs::path target, temporary;
    int fd = -1;
    FdStreamBuf buffer;
    bool committed = false;

    File(fs::path t, fs::path tmp, int f)
        : target(std::move(t)), temporary(std::move(tmp)), fd(f), buffer(f) {}
    ~File() {
        if (committed) return;
        ::close(fd);
        ::unlink(temporary.c_str());
        clear_pending_temporary();
    }
};

std::unique_ptr<CommandOutput> CommandOutput::open(const std::string& name, std::ostream& standard,
                                                   std::string& reason) {
    std::unique_ptr<CommandOutput> out(new CommandOutput);
    if (name == "-") {
        out->stream_ = &standard;
        return out;
    }
    fs::path target = name;
    struct stat st {
    }, lst{};
    bool exists = ::stat(name.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return reason = std::strerror(errno), nullptr;
    bool is_link = ::lstat(name.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    // Nothing can be renamed over a FIFO or a device without replacing it by a file, and a link
    // that leads nowhere would create a file where nobody asked for one.
    if (exists && !S_ISREG(st.st_mode)) return reason = "not a regular file", nullptr;
    if (is_link && !exists) return reason = std::strerror(ENOENT), nullptr;
    if (is_link) {
        std::error_code ec;
        target = fs::canonical(name, ec);
        if (ec) return reason = ec.message(), nullptr;
    }
    fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return reason = std::strerror(errno), nullptr;
    set_pending_temporary(pattern);
    out->file_ = std::make_unique<File>(target, pattern, fd);
    mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~current_umask());
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0)
        return reason = std::string("its owner cannot be kept: ") + std::strerror(errno), nullptr;
    if (::fchmod(fd, mode) != 0) return reason = std::strerror(errno), nullptr;
    out->own_stream_ = std::make_unique<std::ostream>(&out->file_->buffer);
    out->stream_ = out->own_stream_.get();
    return out;
}

CommandOutput::~CommandOutput() = default;

reports::Sink* CommandOutput::file_sink() {
    return file_ ? &file_->buffer.sink() : nullptr;
}

int CommandOutput::commit() {
    stream_->flush();
    if (int error = stream_error(*stream_)) return error;
    if (!file_) return 0;
    File& f = *file_;
    if (int error = f.buffer.sink().flush()) return error;
    if (::fsync(f.fd) != 0) return errno;
    if (::rename(f.temporary.c_str(), f.target.c_str()) != 0) return errno;
    f.committed = true;
    clear_pending_temporary();
    ::close(f.fd);
    fs::path dir = f.target.parent_path().empty() ? fs::path(".") : f.target.parent_path();
    int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return errno;
    int error = ::fsync(dir_fd) == 0 ? 0 : errno;
    ::close(dir_fd);
    return error;
}

}  // namespace vigilor::cli
