/*
 * Carries a command's bytes to standard output or to a temporary file that replaces the named one
 * on success. CommandOutput::open() chooses between the two and refuses destinations that must not
 * be overwritten. The command then writes through stream() or file_sink(), which for a file share
 * one buffer, and finally calls commit(). Write errors are not thrown: the sink keeps the errno,
 * and commit() checks it before it renames anything.
 */
#include "cli/output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli/history_scan.h"
#include "files/console_files.h"
#include "history/history_shape.h"
#include "paging/paging_parameters.h"
#include "platform/dos_path.h"
#include "platform/safe_open.h"
#include "platform/save_file.h"
#include "platform/write_guard.h"

namespace vigilor::cli {

namespace fs = std::filesystem;

// Reports all or nothing: a return of 0 makes the ostream go bad, so later writes stop there. As
// the sink buffers, an error may belong to bytes accepted earlier.
std::streamsize FdStreamBuf::xsputn(const char* s, std::streamsize n) {
    sink_.write(std::string_view(s, static_cast<std::size_t>(n)));
    return sink_.error() ? 0 : n;
}

// Single characters arrive here, because no put area is ever set. A call with eof carries no
// character and must answer something other than eof to mean success.
FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

int FdStreamBuf::sync() {
    return sink_.flush() ? -1 : 0;
}

// The descriptor's errno is asked for first, so that a caller can tell EPIPE from other failures;
// the stream's own state would yield only EIO.
int stream_error(std::ostream& stream) {
    if (auto* fd = dynamic_cast<FdStreamBuf*>(stream.rdbuf()); fd && fd->error())
        return fd->error();
    return stream ? 0 : EIO;
}

// Counts the bytes handed over, whether or not the stream took them; error() tells the difference.
void StreamSink::write(std::string_view bytes) {
    stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    written_ += bytes.size();
}

int StreamSink::flush() {
    stream_.flush();
    return error();
}

namespace {

// These reasons are worded to follow the file's name in a message.
constexpr const char* read_file_refusal = "is a file the report reads; choose another output";
constexpr const char* module_file_refusal =
    "is a file of the server or paging module; choose another output";
constexpr const char* console_file_refusal = "is one of the console's files; choose another output";
constexpr const char* history_refusal = "reads as an ABEND history; choose another output";

// The files of the server and paging modules, which the console's report refuses too: the
// unload password file, the paging module's VGPAGE.INI and the history it watches.
std::vector<fs::path> module_files() {
    // A DOS path that does not resolve to a host path is left out of the list.
    std::vector<fs::path> files;
    for (std::string_view dos :
         {files::unload_password_path, files::default_paging_parameters_path})
        if (auto host = platform::resolve_dos_path(dos)) files.push_back(*host);
    // The watched history has no fixed path, so it is looked up through the paging parameters.
    if (auto paging = platform::resolve_dos_path(files::default_paging_parameters_path))
        if (auto watched = paging::watched_history(*paging)) files.push_back(*watched);
    return files;
}

}  // namespace

bool names_standard_output(std::string_view name) {
    return name == "-" || name == "/dev/stdout";
}

// The order of the members matters: save is built first, because buffer takes its descriptor, and
// is destroyed last.
struct CommandOutput::File {
    platform::StreamingSave save;
    FdStreamBuf buffer;
    explicit File(platform::StreamingSave s) : save(std::move(s)), buffer(save.fd()) {}
};

std::unique_ptr<CommandOutput> CommandOutput::open(const std::string& name, std::ostream& standard,
                                                   const OutputFiles& files, std::string& reason) {
    // The constructor is private, out of reach of make_unique.
    std::unique_ptr<CommandOutput> out(new CommandOutput);
    if (names_standard_output(name)) {
        // The caller's stream is borrowed and must outlive this object. file_ stays null, so
        // commit() will only flush and check it.
        out->stream_ = &standard;
        return out;
    }
    // A DOS path goes through the volume mapping, as the history's does.
    auto path = history_host_path(name);
    if (!path) return reason = unmapped_volume_reason(name), nullptr;

    // The one guard of typed destinations, on the file the save resolved and will replace (or
    // the name it would create); the lists it is asked again with only say why it refused.
    const std::vector<fs::path> modules = module_files();
    std::vector<fs::path> guarded = files::guarded_files(files.console);
    guarded.insert(guarded.end(), files.read.begin(), files.read.end());
    guarded.insert(guarded.end(), modules.begin(), modules.end());
    std::string refusal;
    // Called by the save with the place it resolved, before anything is replaced. It returns 0 to
    // accept or an errno to refuse, and leaves a wording in refusal where it has a better one than
    // the save.
    auto check = [&](const platform::WritePath& where) {
        const auto file = platform::Destination::file;
        const int refused =
            platform::check_destination(where, guarded, file, history::reads_as_history);
        if (refused == EINVAL) refusal = "it is not a regular file";
        if (refused != EPERM) return refused;
        // Passing no content test makes these calls match by list alone. Read files and module
        // files are asked about first, so a match on the full list can only be a console file. If
        // no list matches, the refusal came from the content test, and the file reads as a
        // history.
        if (platform::check_destination(where, files.read, file, nullptr) == EPERM)
            refusal = read_file_refusal;
        else if (platform::check_destination(where, modules, file, nullptr) == EPERM)
            refusal = module_file_refusal;
        else if (platform::check_destination(where, guarded, file, nullptr) == EPERM)
            refusal = console_file_refusal;
        else
            refusal = history_refusal;
        return refused;
    };
    auto save = platform::StreamingSave::begin(*path, 0666, check);
    if (!save.ok()) return reason = refusal.empty() ? save.reason() : refusal, nullptr;
    // file_ must be set before the stream is made, since the stream points at the buffer inside
    // it.
    out->file_ = std::make_unique<File>(std::move(save));
    out->own_stream_ = std::make_unique<std::ostream>(&out->file_->buffer);
    out->stream_ = out->own_stream_.get();
    return out;
}

CommandOutput::~CommandOutput() = default;

// Null for standard output, where the caller has to write through stream() instead.
reports::Sink* CommandOutput::file_sink() {
    return file_ ? &file_->buffer.sink() : nullptr;
}

int CommandOutput::commit(std::string& reason) {
    // Flushed before the check, because buffered bytes may fail only now. After an error the
    // rename is skipped, and the named file stays as it was.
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
