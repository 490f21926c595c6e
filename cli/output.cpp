#include "cli/output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli/history_scan.h"
#include "platform/dos_path.h"
#include "platform/save_file.h"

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

// Why an output may not be written, or nothing.
std::string refused_output(const fs::path& output, const std::vector<fs::path>& read_files) {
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

}  // namespace

struct CommandOutput::File {
    platform::StreamingSave save;
    FdStreamBuf buffer;
    explicit File(platform::StreamingSave s) : save(std::move(s)), buffer(save.fd()) {}
};

std::unique_ptr<CommandOutput> CommandOutput::open(const std::string& name, std::ostream& standard,
                                                   const std::vector<fs::path>& read_files,
                                                   std::string& reason) {
    std::unique_ptr<CommandOutput> out(new CommandOutput);
    if (name == "-") {
        out->stream_ = &standard;
        return out;
    }
    // A DOS path goes through the volume mapping, as the history's does.
    auto path = history_host_path(name);
    if (!path) return reason = unmapped_volume_reason(name), nullptr;
    reason = refused_output(*path, read_files);
    if (!reason.empty()) return nullptr;
    auto save = platform::StreamingSave::begin(*path);
    if (!save.ok()) return reason = save.reason(), nullptr;
    out->file_ = std::make_unique<File>(std::move(save));
    out->own_stream_ = std::make_unique<std::ostream>(&out->file_->buffer);
    out->stream_ = out->own_stream_.get();
    return out;
}

CommandOutput::~CommandOutput() = default;

reports::Sink* CommandOutput::file_sink() {
    return file_ ? &file_->buffer.sink() : nullptr;
}

int CommandOutput::commit(std::string& reason) {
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
