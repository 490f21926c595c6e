/*
 * Tries each file the console would use and reports whether it can serve. A checker maps the path
 * to a host file, opens or loads it with the routines of the subsystem concerned, and turns the
 * result into a FileVerdict through `serves`, `fails` or `created_by`. Files that only one screen
 * needs are tagged by `only_for`. The tag is what lets `check_status` tell a console that cannot
 * run from one that merely lacks a screen, and `format_check` words its last line by that status.
 */
#include "shell/console_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "costs/cost_file.h"
#include "history/history_file.h"
#include "paging/paging_parameters.h"
#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "siteconfig/site_config.h"
#include "ui/help_file.h"

namespace vigilor::shell {
namespace {

namespace fs = std::filesystem;

// Why an open of `host` failed, in the words --check prints; `how` says how the console opens
// the file ("the history for reading"). What the name is is asked again, as the loaders do not
// all tell a directory from a FIFO or a device.
std::string open_reason(const std::optional<fs::path>& host, int error, std::string_view how) {
    struct stat st {};
    // Only these two codes are looked at again: a directory becomes EISDIR, a regular file keeps
    // its code, and anything else, such as a FIFO, becomes EINVAL. If the stat fails, the loader's
    // code stands.
    if ((error == EISDIR || error == EINVAL) && host && ::stat(host->c_str(), &st) == 0)
        error = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? error : EINVAL;
    switch (error) {
        case ENOENT:
            return "no such file";
        case EACCES:
        case EPERM:
            return "permission denied: the console opens " + std::string(how);
        case EROFS:
            return "read-only file system: the console opens " + std::string(how);
        case EISDIR:
            return "is a directory";
        case EINVAL:
            return "is not a regular file";
        case ENOTDIR:
            return "a part of its path is not a directory";
        default:
            break;
    }
    std::string text = std::strerror(error);
    // The reason follows a colon in the output, so a leading ASCII capital is lowered: 'I' (73) +
    // 32 is 'i' (105).
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] + 32);
    return text;
}

// A verdict that names its host file, shown as an absolute path.
FileVerdict named(std::string_view path, const fs::path& host) {
    std::error_code ec;
    fs::path shown = fs::absolute(host, ec);
    // The name is what follows the last colon or slash of either kind. Without one, find_last_of
    // gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string_view name = path.substr(path.find_last_of(":\\/") + 1);
    return FileVerdict{std::string(name), std::string(path), ec ? host : shown, false, {}};
}

// Declared ahead because `created_by` uses both. The default reason "ok" stands here and may not
// be repeated at the definition.
FileVerdict fails(FileVerdict v, std::string reason);
FileVerdict serves(FileVerdict v, std::string reason = "ok");

// A file that is not there yet serves when `who` can create it: its directory is there and may
// be written.
FileVerdict created_by(FileVerdict v, std::string_view who) {
    // `named` has made the host path absolute where it could, so a bare file name still has a
    // parent directory to test here.
    const fs::path dir = v.host ? v.host->parent_path() : fs::path();
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return fails(v, "no such file, nor its directory " + dir.string());
    // Creating a file needs both write and search permission on its directory.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return fails(v, "not there yet, and " + std::string(who) +
                            " cannot create it: the directory " + dir.string() +
                            " may not be written");
    return serves(v, "not there yet: " + std::string(who) + " creates it");
}

FileVerdict fails(FileVerdict v, std::string reason) {
    v.serves = false;
    v.reason = std::move(reason);
    return v;
}
FileVerdict serves(FileVerdict v, std::string reason) {
    v.serves = true;
    v.reason = std::move(reason);
    return v;
}

// The host file of a path the console names, or the verdict that there is none: a volume not
// mapped, or mapped to something that is no directory.
std::optional<FileVerdict> unmapped(std::string_view path) {
    // nullopt means the caller may go on: the path names no volume, or its volume is mapped to a
    // directory. The paging and password checks dereference their resolved path relying on this,
    // so the call has to come first.
    if (!platform::starts_with_volume(path)) return std::nullopt;
    const std::string volume(path.substr(0, path.find(':')));
    const std::string variable = platform::volume_variable(volume);
    const std::string_view name = path.substr(path.find_last_of(":\\/") + 1);
    FileVerdict v{std::string(name), std::string(path), std::nullopt, false, {}};
    const char* dir = std::getenv(variable.c_str());
    // A variable that is set but empty counts as not mapped.
    if (!dir || !*dir)
        return fails(v, "volume " + volume + ": is not mapped (set " + variable + ")");
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return fails(v, "volume " + volume + ": is mapped to " + dir + " (" + variable +
                            "), which is no directory");
    return std::nullopt;
}

// Unlike the other files the console opens by path, a missing history is not passed to
// `created_by`: it is a failure.
FileVerdict check_history(std::string_view path) {
    if (auto none = unmapped(path)) return *none;
    const auto host = platform::resolve_dos_path(path);
    FileVerdict v = named(path, host.value_or(fs::path(path)));
    auto reader = history::HistoryReader::open(path);
    if (!reader) return fails(v, open_reason(v.host, reader.error, "the history for reading"));
    return serves(v);
}

FileVerdict check_site_config(const fs::path& host) {
    FileVerdict v = named(host.string(), host);
    // A scratch buffer: the load is done for its outcome, and the contents are dropped.
    siteconfig::SiteConfig buffer;
    const siteconfig::LoadResult loaded = siteconfig::load_site_config(host, buffer);
    switch (loaded.outcome) {
        case siteconfig::LoadOutcome::no_file:
            return created_by(v, "the business hours form");
        case siteconfig::LoadOutcome::open_failed:
            return fails(v, open_reason(v.host, loaded.error, v.name + " read-write"));
        case siteconfig::LoadOutcome::loaded:
            break;
    }
    return serves(v);
}

FileVerdict check_cost_categories(const fs::path& host) {
    FileVerdict v = named(host.string(), host);
    // Absence is settled before the load, so an error from the loader is about a file that was
    // there.
    if (!platform::file_exists(host)) return created_by(v, "the cost category manager");
    auto loaded = costs::load_cost_file_for_editing(host);
    // EFBIG gets words of its own, since `open_reason` would give only the system's general text
    // for it.
    if (!loaded)
        return fails(v, loaded.error == EFBIG
                            ? "holds more cost categories than the console reads"
                            : open_reason(v.host, loaded.error, v.name + " read-write"));
    return serves(v);
}

FileVerdict check_paging_parameters(std::string_view path, const files::ConsoleFiles& files) {
    if (auto none = unmapped(path)) return *none;
    const auto host = platform::resolve_dos_path(path);
    FileVerdict v = named(path, host.value_or(fs::path(path)));
    // The console's own files, handed to the target check so that a paging profile which would
    // replace one of them is refused.
    const auto guarded = files::guarded_files(files);
    using paging::ProfileTarget;
    // Every case returns except `refused`, which leaves the switch so that the stat below can find
    // out why.
    switch (paging::check_profile_target(*host, guarded).target) {
        case ProfileTarget::absent:
            return created_by(v, "the paging setup");
        case ProfileTarget::profile:
            // Reading is not enough for a profile: the setup also saves it, so one that cannot be
            // written fails.
            if (auto st = platform::check_writable(*host); !st)
                return fails(v,
                             open_reason(v.host, st.error, v.name + " read-write when it saves"));
            return serves(v);
        case ProfileTarget::cut_short:
            return fails(v, "was not read completely: the paging setup will not save it");
        case ProfileTarget::not_profile:
            return fails(v, "is not a paging parameters file (no [Modem], [vgpage] or [Pager #n])");
        case ProfileTarget::unreadable: {
            // Only the target was kept from the check, so the file is opened again to learn the
            // errno. If this open succeeds, EACCES is reported.
            auto file = platform::ReadFile::open(*host);
            return fails(v,
                         open_reason(v.host, file ? EACCES : file.error, v.name + " for reading"));
        }
        case ProfileTarget::refused:
            break;
    }
    struct stat st {};
    // stat follows links, so a failure here is put down to a dangling link. The tests go from
    // there to directory, then to other special files; a regular file that is left was refused for
    // being one the console guards.
    if (::stat(host->c_str(), &st) != 0) return fails(v, "is a link to a file that does not exist");
    if (S_ISDIR(st.st_mode)) return fails(v, "is a directory");
    if (!S_ISREG(st.st_mode)) return fails(v, "is not a regular file");
    return fails(v, "is the history or a file of the console itself: no profile may replace it");
}

FileVerdict check_unload_password(std::string_view path) {
    if (auto none = unmapped(path)) return *none;
    const auto host = platform::resolve_dos_path(path);
    FileVerdict v = named(path, host.value_or(fs::path(path)));
    // Opened as the dialogue opens it, without reading the password.
    auto file = platform::ReadFile::open(*host);
    // Only ENOENT leads to `created_by`; any other error means that something is in the way, and
    // its reason is given.
    if (!file && file.error == ENOENT) return created_by(v, "the password dialogue");
    if (!file) return fails(v, open_reason(v.host, file.error, v.name + " for reading"));
    return serves(v);
}

FileVerdict check_help_file(const std::string& name) {
    // A place is accepted only if its file loads as a help file, so mere existence is not enough.
    const auto found = ui::find_help_file(
        name, [](const fs::path& place) { return ui::HelpFile::load(place).has_value(); });
    if (found) return serves(named(name, *found));
    // The first file of that name the kit would have taken, had it been a help file.
    std::error_code ec;
    // Nothing loaded, so the first place that does exist explains the failure: either it cannot be
    // opened, or it opens but is no help file.
    for (const fs::path& place : files::help_file_places(name)) {
        if (!fs::exists(place, ec)) continue;
        FileVerdict v = named(name, place);
        auto file = platform::ReadFile::open(place);
        if (!file) return fails(v, open_reason(v.host, file.error, v.name + " for reading"));
        return fails(v, "is not a help file of this console");
    }
    FileVerdict v{name, name, std::nullopt, false, {}};
    // A name with a slash is shown with its absolute path; a bare name has no host file to show,
    // and the reason lists where it was sought.
    if (name.find('/') != std::string::npos) return fails(named(name, name), "no such file");
    return fails(v,
                 "not found in the current directory, a PATH directory, the program's directory "
                 "or its ../share/vigilor");
}

// Tags a verdict whether it serves or not; the tag counts only when the file fails.
FileVerdict only_for(FileVerdict v, std::string_view screen) {
    v.only_for = screen;
    return v;
}

}  // namespace

std::vector<FileVerdict> check_console_files(const files::ConsoleFiles& files) {
    // The list order is the order of printing. The first three carry no tag, so a failure of any
    // of them gives status 1.
    return {
        check_site_config(files.site_config),
        check_cost_categories(files.cost_categories),
        check_history(files.history),
        only_for(check_paging_parameters(files::default_paging_parameters_path, files),
                 "the paging setup"),
        only_for(check_unload_password(files.unload_password), "the unload password"),
        only_for(check_help_file(files.help_file), "the help of F1"),
    };
}

std::string format_check(const std::vector<FileVerdict>& verdicts) {
    std::string out;
    int failing = 0;
    std::string screens;  // of the failing files the console runs without
    for (const FileVerdict& v : verdicts) {
        out += v.name + ": " + v.path;
        if (v.host) out += " -> " + v.host->string();
        out += ": " + v.reason + "\n";
        if (v.serves) continue;
        ++failing;
        // `screens` is printed only when every failing file has a tag, so it then names exactly
        // the files counted in `failing`. One failing password file among the six gives "1 of 6"
        // and its name with "(the unload password)".
        if (!v.only_for.empty())
            screens += (screens.empty() ? "" : ", ") + v.name + " (" + v.only_for + ")";
    }
    const std::string of = std::to_string(failing) + " of " + std::to_string(verdicts.size());
    switch (check_status(verdicts)) {
        case 0:
            out += "vigilor --check: every file can serve the console\n";
            break;
        case check_screens_fail:
            out += "vigilor --check: the console can run, but " + of +
                   " files cannot serve it: " + screens + "\n";
            break;
        default:
            out += "vigilor --check: " + of + " files cannot serve the console\n";
            break;
    }
    return out;
}

// An untagged failure outranks the tagged ones wherever it stands, hence the early return; a
// tagged one only sets the status and the loop goes on. No failure, or an empty list, gives 0.
int check_status(const std::vector<FileVerdict>& verdicts) {
    int status = 0;
    for (const FileVerdict& v : verdicts) {
        if (v.serves) continue;
        if (v.only_for.empty()) return 1;
        status = check_screens_fail;
    }
    return status;
}

}  // namespace vigilor::shell
