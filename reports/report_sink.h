// Where report bytes go: a sink that remembers its first failure, so a full disk or a dead
// printer is reported once at the end instead of checked after every line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vigilor::reports {

class Sink {
  public:
    virtual ~Sink() = default;
    virtual void write(std::string_view bytes) = 0;
    // The errno of the first failed write (0 while every write succeeded).
    virtual int error() const { return 0; }
    // Bytes accepted so far.
    virtual std::uint64_t bytes_written() const = 0;
    // Delivers what is buffered; returns the errno of the first failure or 0.
    virtual int flush() { return error(); }
};

// printf into a string.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

class StringSink : public Sink {
  public:
    void write(std::string_view bytes) override { bytes_.append(bytes); }
    std::uint64_t bytes_written() const override { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    std::string& bytes() { return bytes_; }

  private:
    std::string bytes_;
};

// Buffered writes to an open file descriptor (not owned). After a failure later writes are
// dropped and the errno is kept.
class FdSink : public Sink {
  public:
    // Written out once this much is buffered: a report of many entries is hundreds of
    // megabytes, and each write call has its cost in the kernel.
    static constexpr std::size_t buffer_limit = 1 << 18;
    explicit FdSink(int fd) : fd_(fd), buffer_(new char[buffer_limit]) {}
    ~FdSink() override { flush(); }
    FdSink(const FdSink&) = delete;
    FdSink& operator=(const FdSink&) = delete;

    void write(std::string_view bytes) override;
    int error() const override { return error_; }
    std::uint64_t bytes_written() const override { return written_; }
    int flush() override;

  private:
    void deliver(std::string_view bytes);
    int fd_;
    int error_ = 0;
    std::uint64_t written_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace vigilor::reports
