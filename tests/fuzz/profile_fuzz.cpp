// Profile reader and writer over any bytes. The input's first line names a section, a key and a
// value ("section<TAB>key<TAB>value"), the rest is the file. Checked: every read stays inside its
// room; writing a key makes it read back as written and leaves every other key as it was; the
// paging parameters loaded from the file, saved and loaded again are the same, except that a text
// cut to its room may end in blanks that the next load drops (the paging module reads the saved
// file the same way), and a second save and load changes nothing at all; several keys read in one
// pass over a section give what each read alone gives.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paging/paging_parameters.h"
#include "paging/profile.h"

namespace {

using namespace vigilor::paging;

void check(bool ok) {
    if (!ok) std::abort();
}

bool has_any(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != std::string_view::npos;
}

// Names and values a line can hold and read back unchanged.
bool writable(std::string_view section, std::string_view key, std::string_view value) {
    using namespace std::string_view_literals;
    const auto line_breaks = "\r\n\0"sv;
    if (has_any(section, line_breaks) || has_any(section, "]")) return false;
    if (has_any(key, line_breaks) || has_any(key, "=") || (!key.empty() && key[0] == '[')) {
        return false;
    }
    if (has_any(value, line_breaks) || has_any(value, ";\"")) return false;
    if (!value.empty() && has_any(value.substr(value.size() - 1), " \t\b")) return false;
    return true;
}

const std::vector<std::pair<std::string, std::string>> queries = {
    {"Modem", "Com"},     {"modem", "parity"}, {"vgpage", "pagers"}, {"vgpage", "alpha"},
    {"Pager #1", "Name"}, {"Pager #10", "On"}, {"s", "k"},           {"", ""}};

bool same_name(std::string_view a, std::string_view b) {
    return equal_ignoring_case(a, b);
}

// The parameters as a load of their saved file gives them back: trailing blanks, tabs,
// backspaces and CRs of each text dropped (a CR inside a line is text until a cut ends on it).
PagingParameters as_reloaded(PagingParameters p) {
    auto trim = [](std::string& s) {
        const std::string_view junk(" \t\b\r\n");
        while (!s.empty() && junk.find(s.back()) != std::string_view::npos) s.pop_back();
    };
    for (std::string* s : {&p.parity, &p.init, &p.numeric, &p.alpha, &p.history_file}) trim(*s);
    for (PagerEntry& e : p.pagers) {
        for (std::string* s : {&e.pager_name, &e.pager_number, &e.switch_number, &e.on_call_from,
                               &e.on_call_to, &e.on_call_days}) {
            trim(*s);
        }
    }
    return p;
}

PagingParameters save_and_load(const PagingParameters& p) {
    return read_paging_parameters(Profile::parse(paging_file_text(p)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t lf = input.find('\n');
    std::string_view control =
        lf == std::string_view::npos ? std::string_view{} : input.substr(0, lf);
    std::string_view text = lf == std::string_view::npos ? input : input.substr(lf + 1);

    std::string_view section = control.substr(0, control.find('\t'));
    std::string_view rest =
        control.size() > section.size() ? control.substr(section.size() + 1) : std::string_view{};
    std::string_view key = rest.substr(0, rest.find('\t'));
    std::string_view value =
        rest.size() > key.size() ? rest.substr(key.size() + 1) : std::string_view{};

    const Profile before = Profile::parse(text);
    for (int room : {0, 1, 2, 50, 255}) {
        std::string t = before.read_text(section, key, "default text", room);
        check(static_cast<int>(t.size()) <= (room > 0 ? room - 1 : 0));
    }
    (void)before.read_int(section, key, 7);
    // Several keys read in one pass give what each read alone gives.
    const std::string_view keys[] = {key, "Name", "On", "Off", "Com"};
    std::optional<std::string_view> together[std::size(keys)];
    before.section(section).values(keys, together);
    for (std::size_t i = 0; i < std::size(keys); ++i)
        check(together[i] == before.value(section, keys[i]));

    const std::string after_text = profile_rewrite(text, section, key, value);
    if (writable(section, key, value)) {
        const Profile after = Profile::parse(after_text);
        auto v = after.value(section, key);
        check(v.has_value() && *v == value);
        for (const auto& [s, k] : queries) {
            if (same_name(s, section) && same_name(k, key)) continue;
            check(before.value(s, k) == after.value(s, k));
        }
    }

    // A count of thousands of pagers takes up to seconds per input here and walks the same
    // lines as a count of a few; the benchmarks and unit tests cover the large files.
    if (before.read_int("vgpage", "pagers", 0) > 100) return 0;
    const PagingParameters loaded = read_paging_parameters(before);
    const PagingParameters again = save_and_load(loaded);
    check(again == as_reloaded(loaded));
    check(save_and_load(again) == again);
    return 0;
}
