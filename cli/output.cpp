/*
 * Carries a command's bytes to standard output or to a file that is replaced on commit. open()
 * picks the destination: "-" borrows the caller's stream, while any other name is resolved to a
 * host path, checked against the protected files and opened as a streaming save. Writes pass
 * through a stream buffer into a descriptor sink that remembers its first error. commit() flushes,
 * looks for that error, and only without one commits the save.
 */
#include "cli/output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli/history_scan.h"
#include "platform/dos_path.h"
#include "platform/safe_open.h"
#include "platform/save_file.h"
#include "platform/write_guard.h"

namespace vigilor::cli {

namespace fs = std::filesystem;

std::streamsize FdStreamBuf::xsputn(const char* s, std::streamsize n) {
    sink_.write(std::string_view(s, static_cast<std::size_t>(n)));
    // A count below n makes the ostream set its badbit, which is how a failed write reaches the
    // caller.
    return sink_.error() ? 0 : n;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
    // An eof argument carries no character to write; not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

int FdStreamBuf::sync() {
    return sink_.flush() ? -1 : 0;
}

int stream_error(std::ostream& stream) {
    // The descriptor's errno comes first because the stream's own state tells only that something
    // failed, not why.
    if (auto* fd = dynamic_cast<FdStreamBuf*>(stream.rdbuf()); fd && fd->error())
        return fd->error();
    return stream ? 0 : EIO;
}

void StreamSink::write(std::string_view bytes) {
    stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Counts the bytes handed over, whether or not the stream took them.
    written_ += bytes.size();
}

int StreamSink::flush() {
    stream_.flush();
    return error();
}

namespace {

constexpr const char* read_file_refusal = "is a file the report reads; choose another output";
constexpr const char* module_file_refusal =
    "is a file of the server or paging module; choose another output";
constexpr const char* console_file_refusal = "is one of the console's files; choose another output";

// A name that does not exist yet, where a file the guard protects does not exist yet either: the
// same directory and the same name. (The guard knows a file by its inode, which such a file
// has only once it is created, and the rename would create it with the output's bytes.)
bool would_be_one_of(const platform::WritePath& where, const std::vector<fs::path>& files) {
    struct stat dir {};
    if (::fstat(where.dir.get(), &dir) != 0) return false;
    for (const auto& file : files) {
        struct stat st {};
        // A protected file that exists is left to the guard's inode check; only a missing one with
        // the same name goes on to the directory comparison.
        if (::stat(file.c_str(), &st) == 0 || file.filename() != where.name) continue;
        // A bare file name has an empty parent path, which stat would reject, so it stands for the
        // current directory.
        fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        // Comparing device and inode matches a directory however it is spelled, such as "logs" and
        // "./logs".
        if (::stat(parent.c_str(), &st) == 0 && st.st_dev == dir.st_dev && st.st_ino == dir.st_ino)
            return true;
    }
    return false;
}

// The files of the server and paging modules, which the console's report refuses too.
std::vector<fs::path> module_files() {
    std::vector<fs::path> files;
    for (std::string_view dos :
         {platform::unload_password_path, platform::default_paging_parameters_path})
        if (auto host = platform::resolve_dos_path(dos)) files.push_back(*host);
    return files;
}

}  // namespace

// The order of the members matters: the buffer takes its descriptor from the save, so the save is
// built first and destroyed last.
struct CommandOutput::File {
    platform::StreamingSave save;
    FdStreamBuf buffer;
    explicit File(platform::StreamingSave s) : save(std::move(s)), buffer(save.fd()) {}
};

std::unique_ptr<CommandOutput> CommandOutput::open(const std::string& name, std::ostream& standard,
                                                   const OutputFiles& files, std::string& reason) {
    std::unique_ptr<CommandOutput> out(new CommandOutput);
    if (name == "-") {
        out->stream_ = &standard;
        return out;
    }
    // A DOS path goes through the volume mapping, as the history's does.
    auto path = history_host_path(name);
    if (!path) return reason = unmapped_volume_reason(name), nullptr;

    // The one guard of typed destinations, on the file the save resolved and will replace.
    const std::vector<fs::path> modules = module_files();
    // One list holds all the protected files, so a single check covers them; the separate lists
    // are consulted afterwards only to choose the message.
    std::vector<fs::path> guarded = platform::guarded_files(files.console);
    guarded.insert(guarded.end(), files.read.begin(), files.read.end());
    guarded.insert(guarded.end(), modules.begin(), modules.end());
    std::string refusal;
    auto check = [&](const platform::WritePath& where) {
        // Stores the message for open() to report and returns the errno that stops the save.
        auto refuse = [&](const char* why) {
            refusal = why;
            return EPERM;
        };
        if (!where.exists()) {
            if (would_be_one_of(where, files.read)) return refuse(read_file_refusal);
            if (would_be_one_of(where, modules)) return refuse(module_file_refusal);
            return would_be_one_of(where, guarded) ? refuse(console_file_refusal) : 0;
        }
        int refused = platform::check_destination(where.st, guarded);
        if (refused == EINVAL) refusal = "it is not a regular file";
        // Any result but EPERM goes back as it is, 0 for an accepted destination included. EPERM
        // means a protected file, and the lines below find which kind.
        if (refused != EPERM) return refused;
        if (platform::is_one_of(where.st, files.read)) return refuse(read_file_refusal);
        if (platform::is_one_of(where.st, modules)) return refuse(module_file_refusal);
        return refuse(console_file_refusal);
    };
    auto save = platform::StreamingSave::begin(*path, 0666, check);
    // A refusal from the check is more specific than the save's own reason, so it wins when there
    // is one.
    if (!save.ok()) return reason = refusal.empty() ? save.reason() : refusal, nullptr;
    out->file_ = std::make_unique<File>(std::move(save));
    out->own_stream_ = std::make_unique<std::ostream>(&out->file_->buffer);
    out->stream_ = out->own_stream_.get();
    return out;
}

CommandOutput::~CommandOutput() = default;

// Null for standard output. The sink is the one beneath stream(), so bytes written through either
// share one buffer and keep their order.
reports::Sink* CommandOutput::file_sink() {
    return file_ ? &file_->buffer.sink() : nullptr;
}

int CommandOutput::commit(std::string& reason) {
    // Flushed before the save commits, or bytes still in the sink's buffer would be missing from
    // the file; a late write error also shows up here, in time to skip the commit.
    stream_->flush();
    int error = stream_error(*stream_);
    if (!error && file_) {
        if (auto status = file_->save.commit(); !status) {
            reason = file_->save.reason();
            return status.error;
        }
    }
    if (error) reason = std::strerror(error);
    return error;
}

}  // namespace vigilor::cli
