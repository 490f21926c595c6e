#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/dos_path.h"

namespace vigilor::platform {
namespace {

struct Injection {
    FileOp op;
    int error;
    int after;
};
// Test seam only: empty in the console.
std::vector<Injection>& injections() {
    static std::vector<Injection> list;
    return list;
}

int write_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        if (int e = injected_failure(FileOp::write)) return e;
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

// The file a path names once symbolic links are followed (the link itself stays).
fs::path follow_links(const fs::path& path) {
    fs::path p = path;
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) return p;
        fs::path target = fs::read_symlink(p, ec);
        if (ec) return p;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p;
}

mode_t current_umask() {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

}  // namespace

void inject_failure(FileOp op, int error, int after_successes) {
    injections().push_back({op, error, after_successes});
}
void clear_injected_failures() {
    injections().clear();
}
int injected_failure(FileOp op) {
    auto& list = injections();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->op != op) continue;
        if (it->after > 0) {
            --it->after;
            return 0;
        }
        int e = it->error;
        list.erase(it);
        return e;
    }
    return 0;
}

ReadFile::~ReadFile() {
    close();
}
ReadFile::ReadFile(ReadFile&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}
ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Result<ReadFile> ReadFile::open(const fs::path& path) {
    if (int e = injected_failure(FileOp::open_read)) return Result<ReadFile>::failure(e);
    // Non-blocking, so that a FIFO put where a data file should be cannot hang the open; only
    // regular files are read (a device would never end).
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return Result<ReadFile>::failure(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return Result<ReadFile>::failure(e);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return Result<ReadFile>::success(ReadFile(fd));
}

Result<ReadFile> ReadFile::open_dos(std::string_view dos_path) {
    auto path = resolve_dos_path(dos_path);
    if (!path) return Result<ReadFile>::failure(ENOENT);
    return open(*path);
}

long long ReadFile::read_at(std::uint64_t offset, void* buf, std::size_t n) const {
    if (fd_ < 0) return -EBADF;
    if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return 0;
    auto* p = static_cast<std::uint8_t*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno == EINVAL) break;  // an offset beyond what the host takes reads as the end
            return -errno;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long long>(done);
}

long long ReadFile::size() const {
    struct stat st {};
    if (fd_ < 0) return -EBADF;
    if (::fstat(fd_, &st) != 0) return -errno;
    return static_cast<long long>(st.st_size);
}

void ReadFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Result<std::vector<std::uint8_t>> read_whole_file(const fs::path& path) {
    auto file = ReadFile::open(path);
    if (!file) return Result<std::vector<std::uint8_t>>::failure(file.error);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::uint64_t offset = 0;
    for (;;) {
        long long n = file.value.read_at(offset, chunk, sizeof chunk);
        if (n < 0) return Result<std::vector<std::uint8_t>>::failure(static_cast<int>(-n));
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        offset += static_cast<std::uint64_t>(n);
    }
    return Result<std::vector<std::uint8_t>>::success(std::move(bytes));
}

bool file_exists(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool is_read_only(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

Status set_read_only(const fs::path& path, bool read_only) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Status::failure(errno);
    mode_t mode = st.st_mode & 07777;
    mode = read_only ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (::chmod(path.c_str(), mode) != 0) return Status::failure(errno);
    return Status::success();
}

Status check_writable(const fs::path& path) {
    if (!file_exists(path)) return Status::success();
    if (is_read_only(path)) return Status::failure(EACCES);
    // A replacement is a rename, which needs only the directory: without this a user could
    // replace a file that is not theirs to write.
    if (::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        return Status::failure(errno);
    return Status::success();
}

Status set_hidden(const fs::path& path, bool) {
    // Linux file systems have no hidden attribute and a leading dot would rename the file,
    // which the server module could then not find: nothing to set.
    if (!file_exists(path)) return Status::failure(ENOENT);
    return Status::success();
}

Status replace_file(const fs::path& path, std::span<const std::uint8_t> bytes,
                    mode_t new_file_mode) {
    const fs::path target = follow_links(path);
    if (auto st = check_writable(target); !st) return st;

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return Status::failure(EISDIR);

    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    if (int e = injected_failure(FileOp::create)) return Status::failure(e);
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return Status::failure(errno);

    auto fail = [&](int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Status::failure(e);
    };

    mode_t mode = existed ? (old.st_mode & 07777) : (new_file_mode & ~current_umask());
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Keep the owner the server and paging modules read the file as; a user who may not give
        // a file away keeps at least the group where the host lets them.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    if (int e = write_all(fd, bytes.data(), bytes.size())) return fail(e);
    if (int e = injected_failure(FileOp::flush)) return fail(e);
    if (::fsync(fd) != 0) return fail(errno);
    int closing = fd;
    fd = -1;
    if (::close(closing) != 0) return fail(errno);
    if (int e = injected_failure(FileOp::rename)) return fail(e);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        (void)::fsync(dir_fd);
        ::close(dir_fd);
    }
    return Status::success();
}

Status replace_file(const fs::path& path, std::string_view bytes, mode_t new_file_mode) {
    return replace_file(path,
                        std::span<const std::uint8_t>(
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                        new_file_mode);
}

}  // namespace vigilor::platform
