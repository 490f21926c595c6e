#include "platform/save_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_seam.h"
#include "platform/in_place.h"

namespace vigilor::platform {
namespace {

// The temporary file of a plan that holds the new bytes: flushed, closed and put at the
// file's name; removed when any of that fails.
int commit_plan(SavePlan& plan) {
    TempFile& temp = plan.temp;
    int e = file_seam().flush(temp.fd());
    if (!e) e = temp.close();
    if (!e) e = plan.way == SaveWay::replace ? temp.commit_replacing(plan.old) : temp.commit_new();
    if (e) temp.remove();
    return e;
}

}  // namespace

Status save_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 mode_t new_file_mode) {
    return save_file(path, bytes, new_file_mode, SaveCheck());
}

Status save_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                 mode_t new_file_mode, const SaveCheck& check) {
    SavePlan plan = plan_save(path, new_file_mode, check);
    if (plan.error) return Status::failure(plan.error);
    if (plan.way == SaveWay::in_place)
        return rewrite_in_place(plan.file.get(), plan.readable, bytes);
    int e = file_seam().write_at(plan.temp.fd(), bytes, 0);
    if (!e) e = commit_plan(plan);
    if (e) plan.temp.remove();
    return e ? Status::failure(e) : Status::success();
}

Status save_file(const std::filesystem::path& path, std::string_view bytes, mode_t new_file_mode) {
    return save_file(path, as_bytes(bytes), new_file_mode);
}

StreamingSave StreamingSave::begin(const std::filesystem::path& path, mode_t new_file_mode,
                                   const SaveCheck& check) {
    StreamingSave s;
    s.plan_ = plan_save(path, new_file_mode, check);
    if (s.plan_.error) {
        s.fail(s.plan_.error, std::move(s.plan_.reason));
    } else if (s.plan_.way == SaveWay::in_place) {
        // A report of any size is never rewritten in place: its old bytes would be held whole.
        s.fail(EPERM, std::string("replacing it would lose something: ") + s.plan_.loses);
    }
    return s;
}

StreamingSave::~StreamingSave() {
    abandon();
}

Status StreamingSave::fail(int error, std::string reason) {
    // The temporary file and the slot go at once; the error is kept for later calls of write and
    // commit.
    abandon();
    error_ = error ? error : EIO;
    reason_ = reason.empty() ? std::strerror(error_) : std::move(reason);
    return Status::failure(error_);
}

Status StreamingSave::write(std::span<const std::uint8_t> bytes) {
    if (!ok()) return Status::failure(error_ ? error_ : EBADF);
    if (int e = file_seam().write_at(plan_.temp.fd(), bytes, written_)) return fail(e, "");
    written_ += static_cast<off_t>(bytes.size());
    return Status::success();
}

Status StreamingSave::write(std::string_view bytes) {
    return write(as_bytes(bytes));
}

Status StreamingSave::commit() {
    if (!ok()) return Status::failure(error_ ? error_ : EBADF);
    if (int e = commit_plan(plan_)) {
        if (e == ESTALE) return fail(e, "the file was replaced while the report was written");
        return fail(e, "");
    }
    return Status::success();
}

void StreamingSave::abandon() {
    plan_.temp.remove();
}

}  // namespace vigilor::platform
