/*
 * Reads the paging profile into PagingParameters, writes it back as text, and decides whether a
 * path may be used for such a profile. Reading looks up the keys of the "Modem" and "vgpage"
 * sections, then one numbered section for each pager the count announces; paging_file_text writes
 * the same keys, so the two must change together. check_profile_target first resolves the path,
 * then judges the resolved file, and parses it if it can be opened. The guarded save repeats that
 * second step on the path it is about to write, so the verdict from loading time is not relied on.
 */
#include "paging/paging_parameters.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "history/history_shape.h"
#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/safe_open.h"
#include "platform/save_file.h"
#include "platform/write_guard.h"

namespace vigilor::paging {

namespace {

// The number starts at 1 for both the reader and the writer: the first pager is "Pager #1".
std::string pager_section(std::size_t k) {
    return "Pager #" + std::to_string(k);
}

class FileText {
  public:
    void section(std::string_view name) { text_.append("[").append(name).append("]\r\n"); }
    void key(std::string_view key, std::string_view value) {
        text_.append(key).append("=").append(value).append("\r\n");
    }
    // The parameter `key` hides the member functions of that name, hence the this->.
    void key(std::string_view key, std::int16_t value) { this->key(key, std::to_string(value)); }
    void blank_lines() { text_.append("\r\n\r\n"); }
    // Moves the text out, so it is the last call on a FileText.
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
};

}  // namespace

PagingParameters load_paging_parameters(const fs::path& path) {
    return read_paging_parameters(Profile::read(path));
}

std::optional<fs::path> watched_history(const Profile& profile) {
    const std::string named =
        profile.section("vgpage").read_text("historyFile", "", long_text_room + 1);
    // An absent or empty name, a name that does not resolve and one that resolves to an empty path
    // all give the same answer: there is no history to watch.
    if (named.empty()) return std::nullopt;
    auto host = platform::resolve_dos_path(named);
    if (!host || host->empty()) return std::nullopt;
    return host;
}

std::optional<fs::path> watched_history(const fs::path& path) {
    return watched_history(Profile::read(path));
}

namespace {

// The values of a section's keys, each line of the section read once.
template <std::size_t N>
class SectionValues {
  public:
    // The values are views and not copies, so the profile's text must outlive this object. The
    // read functions return numbers and strings of their own, which may be kept longer.
    SectionValues(const ProfileSection& section, const std::array<std::string_view, N>& keys) {
        section.values(keys, values_);
    }
    std::int16_t read_int(std::size_t key, std::int16_t default_value) const {
        // The default stands in for a missing key alone; a key that is present goes through
        // parse_profile_int whatever its text is.
        return values_[key] ? parse_profile_int(*values_[key]) : default_value;
    }
    // At most size - 1 characters, as ProfileSection::read_text.
    std::string read_text(std::size_t key, std::string_view default_text, int size) const {
        const std::string_view text = values_[key] ? *values_[key] : default_text;
        // `size` counts one place more than the characters kept and must be at least 1: with a
        // size of 5, "ABCDEFG" is cut to "ABCD". The default text is cut in the same way.
        return std::string(text.substr(0, static_cast<std::size_t>(size - 1)));
    }

  private:
    std::array<std::optional<std::string_view>, N> values_;
};

// The position of a key in these arrays is the index that read_paging_parameters passes, so
// reordering or inserting a key means renumbering the reads there.
constexpr std::array<std::string_view, 6> modem_keys = {"Com",    "baud", "data",
                                                        "parity", "stop", "Init"};
constexpr std::array<std::string_view, 7> vgpage_keys = {
    "numeric", "alpha", "historyFile", "abends", "frequency", "errorlevel", "pagers"};
// "Number" comes before "Switch" here, while PagerEntry declares the switch number first; the
// reads below match them by index.
constexpr std::array<std::string_view, 6> pager_keys = {"Name", "Number", "Switch",
                                                        "On",   "Off",    "days"};

}  // namespace

PagingParameters read_paging_parameters(const Profile& file) {
    PagingParameters p;
    const SectionValues modem(file.section("Modem"), modem_keys);
    // The value a new PagingParameters starts with serves as the default, so a missing key leaves
    // the member unchanged.
    p.com = modem.read_int(0, p.com);
    p.baud = modem.read_int(1, p.baud);
    p.data = modem.read_int(2, p.data);
    p.parity = modem.read_text(3, p.parity, parity_room + 1);
    p.stop = modem.read_int(4, p.stop);
    p.init = modem.read_text(5, "", init_room + 1);
    const SectionValues vgpage(file.section("vgpage"), vgpage_keys);
    p.numeric = vgpage.read_text(0, "", numeric_room + 1);
    p.alpha = vgpage.read_text(1, "", long_text_room + 1);
    p.history_file = vgpage.read_text(2, "", long_text_room + 1);
    p.abends = vgpage.read_int(3, p.abends);
    p.frequency = vgpage.read_int(4, p.frequency);
    p.errorlevel = vgpage.read_int(5, p.errorlevel);
    // The count decides how many pagers are read, not the sections present: with pagers=2 a "Pager
    // #3" section is ignored. A missing, zero or negative count gives no pagers.
    const int count = vgpage.read_int(6, 0);
    if (count > 0) p.pagers.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        const SectionValues pager(file.section(pager_section(static_cast<std::size_t>(k))),
                                  pager_keys);
        auto text = [&](std::size_t key) { return pager.read_text(key, "", pager_text_room + 1); };
        PagerEntry e;
        e.pager_name = text(0);
        e.pager_number = text(1);
        e.switch_number = text(2);
        e.on_call_from = text(3);
        e.on_call_to = text(4);
        e.on_call_days = text(5);
        p.pagers.push_back(std::move(e));
    }
    return p;
}

// The text is built from the parameters alone, so a key or section they do not carry is not in it.
// The pager count and the sections numbered from 1 must agree, since the reader goes by the count.
std::string paging_file_text(const PagingParameters& p) {
    FileText f;
    f.section("Modem");
    f.key("Com", p.com);
    f.key("baud", p.baud);
    f.key("data", p.data);
    f.key("parity", p.parity);
    f.key("stop", p.stop);
    f.key("Init", p.init);
    f.blank_lines();
    f.section("vgpage");
    f.key("numeric", p.numeric);
    f.key("alpha", p.alpha);
    f.key("historyFile", p.history_file);
    f.key("abends", p.abends);
    f.key("frequency", p.frequency);
    f.key("errorlevel", p.errorlevel);
    f.key("pagers", std::to_string(p.pagers.size()));
    f.blank_lines();
    for (std::size_t i = 0; i < p.pagers.size(); ++i) {
        const PagerEntry& e = p.pagers[i];
        f.section(pager_section(i + 1));
        f.key("Name", e.pager_name);
        f.key("Number", e.pager_number);
        f.key("Switch", e.switch_number);
        f.key("On", e.on_call_from);
        f.key("Off", e.on_call_to);
        f.key("days", e.on_call_days);
        f.blank_lines();
    }
    return f.take();
}

bool is_paging_section(std::string_view name) {
    if (equal_ignoring_case(name, "Modem") || equal_ignoring_case(name, "vgpage")) return true;
    constexpr std::string_view pager = "Pager #";
    // A name no longer than the prefix is turned away here, so at least one character is left for
    // the digit test: "pager #12" passes, "Pager #" and "Pager #1a" do not.
    if (name.size() <= pager.size() || !equal_ignoring_case(name.substr(0, pager.size()), pager))
        return false;
    for (char c : name.substr(pager.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

ProfileCheck check_profile_target(const fs::path& path, std::span<const fs::path> guarded) {
    ProfileCheck check;
    // Moves the result out, so each call has to be the return value and `check` is not used after
    // it.
    auto target = [&check](ProfileTarget t) {
        check.target = t;
        return std::move(check);
    };
    // A NUL would end the name where the system calls read it, elsewhere than where it was
    // looked at: such a path names no file a profile may take.
    if (path.native().find('\0') != std::string::npos) return target(ProfileTarget::refused);
    // Followed as a save follows it: a link nobody trusted owns, or a dangling one, is never
    // written through, so the path is refused now rather than at the end of the edits.
    platform::LinkRefusal why = platform::LinkRefusal::none;
    auto where = platform::resolve_for_write(path, why);
    if (!where) {
        // `why` tells a link that was refused from an ordinary error. Of the errors, EISDIR is a
        // refusal too, ENOENT is looked at further below, and others, such as EACCES, count as
        // unreadable.
        if (why != platform::LinkRefusal::none || where.error == EISDIR)
            return target(ProfileTarget::refused);
        if (where.error != ENOENT) return target(ProfileTarget::unreadable);
        // A link at the name that leads nowhere is refused too; a directory that is not there
        // gives an empty form, whose save says it failed.
        struct stat link;
        // lstat does not follow a link, so it succeeds on a dangling one, where stat would fail
        // just as for a name that is not there.
        return target(::lstat(path.c_str(), &link) == 0 ? ProfileTarget::refused
                                                        : ProfileTarget::absent);
    }
    return check_profile_target(where.value, guarded);
}

ProfileCheck check_profile_target(const platform::WritePath& at,
                                  std::span<const fs::path> guarded) {
    ProfileCheck check;
    auto target = [&check](ProfileTarget t) {
        check.target = t;
        return std::move(check);
    };
    // Judged on what the name leads to before it is opened (a device or a FIFO is looked at,
    // never opened), and without needing a read right: a guarded file is refused either way,
    // and so is the name of one that is not there yet.
    if (platform::check_destination(at, guarded, platform::Destination::file,
                                    history::reads_as_history) != 0)
        return target(ProfileTarget::refused);
    // Comes after the destination check, so a guarded name is refused even while no file exists
    // there.
    if (!at.exists()) return target(ProfileTarget::absent);
    // With O_NONBLOCK the open does not wait for a writer, should a FIFO have taken the name since
    // it was looked at.
    auto opened = platform::open_resolved(at, O_RDONLY | O_NONBLOCK);
    if (!opened || platform::file_seam().refused(platform::FileOp::open_read) != 0)
        return target(ProfileTarget::unreadable);
    const platform::ReadFile file = platform::ReadFile::adopt(std::move(opened.value));
    check.profile = Profile::read_from(file);
    // An empty file has no paging section, so it must be accepted before the next test would call
    // it not_profile.
    if (at.st.st_size == 0 && check.profile.complete()) return target(ProfileTarget::profile);
    // Tested before completeness: a file that was cut short but shows no paging section is
    // reported as not_profile. The parsed profile goes back to the caller with this verdict and
    // with cut_short too.
    if (!check.profile.any_section(is_paging_section)) return target(ProfileTarget::not_profile);
    return target(check.profile.complete() ? ProfileTarget::profile : ProfileTarget::cut_short);
}

// This overload makes no check of what stands at the path; the one below does.
platform::Status save_paging_parameters(const fs::path& path, const PagingParameters& parameters) {
    return platform::save_file(path, paging_file_text(parameters));
}

platform::Status save_paging_parameters(const fs::path& path, const PagingParameters& parameters,
                                        std::span<const fs::path> guarded) {
    const std::string text = paging_file_text(parameters);
    return platform::save_file(
        path, platform::as_bytes(text), 0666, [guarded](const platform::WritePath& at) {
            // Judges the path save_file has already resolved, without resolving the name again. A
            // file that has become something else since it was loaded, or that is now unreadable
            // or cut short, gives EPERM; an absent file or a complete profile gives 0.
            const ProfileTarget t = check_profile_target(at, guarded).target;
            return t == ProfileTarget::absent || t == ProfileTarget::profile ? 0 : EPERM;
        });
}

}  // namespace vigilor::paging
