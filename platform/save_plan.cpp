#include "platform/save_plan.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_seam.h"
#include "platform/signals.h"
#include "platform/xattr_copy.h"

namespace vigilor::platform {
namespace {

SavePlan failed(SavePlan plan, int error, std::string reason = {}) {
    plan.error = error ? error : EIO;
    plan.reason = std::move(reason);
    return plan;
}

// A temporary file next to the old one that has all the old one has but its bytes: nullptr,
// or why a rename would lose something (plan.error set when the temporary file failed).
const char* prepare_replacement(SavePlan& plan) {
    const WritePath& where = plan.where;
    const struct stat& old = plan.old;
    const uid_t me = ::geteuid();
    if (me != 0 && me != old.st_uid) return "the file belongs to another user";
    if (old.st_nlink != 1) return "the file has more than one link";
    if (!where.dir_readable) return "its directory cannot be read";
    auto created = TempFile::create(where.dir.get(), where.name, 0600);
    if (!created) {
        const int e = created.error;
        if (e == EACCES || e == EPERM || e == EROFS) return "its directory cannot be written";
        plan.error = e;
        return nullptr;
    }
    TempFile& temp = created.value;
    if (::fchown(temp.fd(), old.st_uid, old.st_gid) != 0)
        return "its owner and group cannot be kept";
    if (!copy_xattrs(plan.file.get(), temp.fd())) return "its extended attributes cannot be kept";
    // The mode last: giving the owner away clears set-id bits, and an ACL written sets the group
    // bits from its mask.
    struct stat now {};
    if (::fchmod(temp.fd(), old.st_mode & 07777) != 0 || ::fstat(temp.fd(), &now) != 0 ||
        (now.st_mode & 07777) != (old.st_mode & 07777) || now.st_uid != old.st_uid ||
        now.st_gid != old.st_gid)
        return "its mode cannot be kept";
    plan.temp = std::move(temp);
    return nullptr;
}

SavePlan plan_new_file(SavePlan plan, mode_t new_file_mode) {
    if (!plan.where.dir_readable)
        return failed(std::move(plan), EACCES, "its directory cannot be read");
    auto temp = TempFile::create(plan.where.dir.get(), plan.where.name, new_file_mode & 07777);
    if (!temp) return failed(std::move(plan), temp.error);
    plan.way = SaveWay::create;
    plan.temp = std::move(temp.value);
    return plan;
}

}  // namespace

SavePlan plan_save(const std::filesystem::path& path, mode_t new_file_mode,
                   const SaveCheck& check) {
    // A save's writes fail with EPIPE and EFBIG instead of ending the program, and a fatal
    // signal undoes it.
    install_fatal_signal_handlers();
    SavePlan plan;
    if (int e = file_seam().refused(FileOp::open_write)) return failed(std::move(plan), e);
    LinkRefusal why = LinkRefusal::none;
    auto resolved = resolve_for_write(path, why);
    if (!resolved) {
        if (why == LinkRefusal::untrusted)
            return failed(std::move(plan), EACCES,
                          "a symbolic link on its path belongs to another user");
        if (why == LinkRefusal::dangling)
            return failed(std::move(plan), ENOENT,
                          "it is a symbolic link to a file that does not exist");
        return failed(std::move(plan), resolved.error);
    }
    plan.where = std::move(resolved.value);
    if (check) {
        if (int e = check(plan.where)) return failed(std::move(plan), e);
    }
    if (!plan.where.exists()) return plan_new_file(std::move(plan), new_file_mode);
    const struct stat& st = plan.where.st;
    if (S_ISDIR(st.st_mode)) return failed(std::move(plan), EISDIR, "it is not a regular file");
    if (!S_ISREG(st.st_mode)) return failed(std::move(plan), EINVAL, "it is not a regular file");
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return failed(std::move(plan), EACCES, "the file is read-only");
    // The right to write the file is what a save needs, not only the directory's; reading it
    // too lets a rewrite in place keep the old bytes for an undo.
    plan.readable = true;
    auto file = open_resolved(plan.where, O_RDWR | O_NONBLOCK);
    if (!file && file.error == EACCES) {
        plan.readable = false;
        file = open_resolved(plan.where, O_WRONLY | O_NONBLOCK);
    }
    if (!file) return failed(std::move(plan), file.error);
    plan.file = std::move(file.value);
    if (::fstat(plan.file.get(), &plan.old) != 0) return failed(std::move(plan), errno);
    const char* loses = prepare_replacement(plan);
    if (plan.error) return plan;
    if (loses) {
        plan.way = SaveWay::in_place;
        plan.loses = loses;
        return plan;
    }
    plan.way = SaveWay::replace;
    return plan;
}

}  // namespace vigilor::platform
