// Where the bytes of a command go: standard output as they are made, or a file that is replaced
// whole only when the command succeeded (a cron job or a collector never reads half a file, and a
// failed run leaves the old one as it was).
//
// The rule of every command: a run that fails (a read or write error, a refused destination)
// does not commit, so an --output file stays as it was. A run that is incomplete (entries asked
// for that the history does not hold, a walk a damaged record stopped short of the file's end)
// commits what it wrote, which then replaces the file, and ends with status 1 after saying what
// is missing. Of several statuses 2 (usage) comes before 1 (data or I/O), and 1 before 3 (a
// missed target): a verdict on data not read is none.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "files/console_files.h"
#include "reports/report_sink.h"

namespace vigilor::cli {

// An unbuffered stream buffer over a buffered file-descriptor sink: one buffer, one write loop.
// After the first failed write the stream goes bad and `error()` keeps the errno.
class FdStreamBuf : public std::streambuf {
  public:
    explicit FdStreamBuf(int fd) : sink_(fd) {}
    int error() const { return sink_.error(); }
    reports::FdSink& sink() { return sink_; }

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    reports::FdSink sink_;
};

// The errno of a stream's failed write: the descriptor's own for an FdStreamBuf, EIO for any
// other stream that went bad, 0 while the stream is good.
int stream_error(std::ostream& stream);

// A report sink over a stream, so the report writer streams into standard output or a file.
class StreamSink : public reports::Sink {
  public:
    explicit StreamSink(std::ostream& stream) : stream_(stream) {}
    void write(std::string_view bytes) override;
    int error() const override { return stream_error(stream_); }
    std::uint64_t bytes_written() const override { return written_; }
    int flush() override;

  private:
    std::ostream& stream_;
    std::uint64_t written_ = 0;
};

// The files an output may not be: those the run reads and the console's own (the guard's), and
// the files of the server and paging modules.
struct OutputFiles {
    std::vector<std::filesystem::path> read;  // host paths of the files the run reads
    files::ConsoleFiles console;              // the history and site files of the run among them
};

// Whether an --output value is standard output: "-", or /dev/stdout (which is a link to
// whatever standard output is, a pipe or a terminal, and no file to be replaced).
bool names_standard_output(std::string_view name);

// The output of one run: "-" (or /dev/stdout) is the stream of the caller; any other name is a
// file saved in pieces by the platform's streaming save (a temporary file beside it, renamed over
// it by `commit`; refused when the rename would lose something of the old file, or when the name is
// not a regular file). Destroyed without a commit, or ended by a fatal signal, the temporary
// file is removed and the named file stays as it was.
class CommandOutput {
  public:
    // Opens the output, or fails with the reason for the message. The platform's guard of typed
    // destinations refuses the files of `files` by whatever name (and where one would be when it
    // does not exist yet), and anything that is not a regular file.
    static std::unique_ptr<CommandOutput> open(const std::string& name, std::ostream& standard,
                                               const OutputFiles& files, std::string& reason);
    ~CommandOutput();
    CommandOutput(const CommandOutput&) = delete;
    CommandOutput& operator=(const CommandOutput&) = delete;

    std::ostream& stream() { return *stream_; }
    bool to_file() const { return file_ != nullptr; }
    // The sink of the file when there is one (the report writer takes it directly).
    reports::Sink* file_sink();
    // Makes the written bytes the output: flushes them and, for a file, renames it into place.
    // Fails with the errno and the reason for the message.
    int commit(std::string& reason);

  private:
    struct File;
    CommandOutput() = default;
    std::unique_ptr<File> file_;
    std::unique_ptr<std::ostream> own_stream_;
    std::ostream* stream_ = nullptr;
};

}  // namespace vigilor::cli
