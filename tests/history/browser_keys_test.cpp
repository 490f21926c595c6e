// The history list's own keys through the scripted backend: F2 and F8 find, F4 filters, F6 puts
// the newest first; marks stay with their entries through all of it, and the bottom frame says
// what the list shows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "history/browser_groups.h"
#include "history/history_browser.h"
#include "tests/history/history_fixture.h"
#include "tests/history/list_rows.h"
#include "tests/platform/temp_dir.h"
#include "tests/ui/kit_fixture.h"
#include "ui/field_date.h"

namespace vigilor::history {
namespace {

using testing::HistoryBytes;
using testing::make_record;
using ui::testing::row_of;
using ui::testing::screen_shows;
namespace k = ui;

// The zone of the date tests: five hours behind UTC, with daylight saving time.
constexpr const char* eastern = "EST5EDT,M3.2.0,M11.1.0";

struct Seen {
    std::int64_t highlighted = -1;
    std::vector<std::int64_t> marked;  // in the order the report reads them
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* os) {
        *os << "highlighted " << s.highlighted << ", marked";
        for (auto i : s.marked) *os << ' ' << i;
    }
};

class BrowserKeys : public ui::testing::KitTest {
  protected:
    void SetUp() override {
        session.history_path = (dir / "ABEND.HST").string();
        // What F3 would hand the report: the highlighted entry and the marked ones.
        session.run_report = [this](ui::Kit& kit) {
            Seen s;
            const ui::List& list = kit.list();
            auto index_of = [&list](const ui::ListEntry& e) {
                const auto* row = ui::list_record<EntryRow>(list, e);
                return row ? row->index : -1;
            };
            if (list.current >= 0) s.highlighted = index_of(list.at(list.current));
            for (const auto& e : list.entries())
                if (e.mark) s.marked.push_back(index_of(e));
            seen.push_back(s);
        };
    }
    void TearDown() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Six entries: entry 3 has the time of entry 1; entry 1's reason goes past the row's cut.
    void write_six(std::int32_t base = 821197927) {  // Tue Jan 09 1996 14:32:07 UTC
        const struct {
            const char* server;
            const char* reason;
            std::int32_t time;
        } entries[] = {
            {"ACCT_FS1", "Page Fault", base},
            {"ENG_FS2", "Cache memory allocator exceeded the minimum cache buffer limit",
             base + 86400},
            {"ACCT_FS1", "M\x9ALLER driver fault", base + 2 * 86400},
            {"eng_fs2", "General Protection", base + 86400},
            {"ENG_FS22", "Invalid Opcode", base + 3 * 86400},
            {"ACCT_FS1", "Stack Exception", base + 4 * 86400},
        };
        HistoryBytes file;
        for (const auto& e : entries) {
            AbendRecord r = make_record(e.reason, 0, e.time);
            r.server_name = e.server;
            file.entry(r);
        }
        file.write(dir / "ABEND.HST");
    }
    // Opens the list; `keys` then run in it, F3 looks, Escape leaves.
    void browse(const std::vector<int>& keys) {
        backend.key(k::key_enter);
        for (int key : keys) backend.key(key);
        backend.keys({k::key_f3, k::key_escape});
        ASSERT_EQ(run_history_browser(kit(), session), 0);
        EXPECT_EQ(backend.keys_left(), 0u);
    }
    std::int64_t last_highlighted() const { return seen.empty() ? -1 : seen.back().highlighted; }
    void expect_status(const std::string& status) {
        backend.check([status](const ui::Screen& s) {
            const int r = row_of(s, " " + status + " \xCD");
            EXPECT_GE(r, 0) << status;
        });
    }
    // The reasons of the rows, top to bottom, as the screen shows them.
    void expect_rows(const std::vector<std::string>& reasons) {
        backend.check(
            [reasons](const ui::Screen& s) { EXPECT_EQ(testing::shown_reasons(s), reasons); });
    }

    vigilor::testing::TempDir dir;
    HistorySession session;
    std::vector<Seen> seen;
};

std::vector<int> filter(std::initializer_list<const char*> fields, int answer = k::key_enter);

// F2 with a text and Enter, then F3 to see where the highlight went.
std::vector<int> find(const std::string& text) {
    std::vector<int> keys{k::key_f2};
    for (char c : text) keys.push_back(static_cast<unsigned char>(c));
    keys.push_back(k::key_enter);
    keys.push_back(k::key_f3);
    return keys;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(BrowserKeys, FindWrapsAndLooksAtServerWholeReasonAndRowIgnoringCase) {
    write_six();
    browse(join({
        {k::key_f2, k::key_escape, k::key_f3},                          // Escape changes nothing
        {k::key_f8, 'f', 'a', 'u', 'l', 't', k::key_enter, k::key_f3},  // F8 asks the first time
        {k::key_f8, k::key_f3},  // past the end to the first entry
        find("limit"),           // beyond the 40 characters of the row
        find("m\x81ller"),       // m-ü-ller finds MÜLLER
        find("eng_fs2"),         // the server name: eng_fs2, then ENG_FS22, then ENG_FS2
        {k::key_f8, k::key_f3, k::key_f8, k::key_f3},
        find("tue jan 09"),  // the time in the row
        find("page fault"),  // only the highlighted entry: it is tried last
    }));
    std::vector<std::int64_t> highlighted;
    for (const auto& s : seen) highlighted.push_back(s.highlighted);
    EXPECT_EQ(highlighted, (std::vector<std::int64_t>{0, 2, 0, 1, 2, 3, 4, 1, 0, 0, 0}));
    EXPECT_EQ(session.find_text, "page fault");
    EXPECT_EQ(backend.bells(), 0);
}

// A list longer than the sample the walk makes room after: every entry is listed, its row and its
// record where they belong, the last one too.
TEST_F(BrowserKeys, ALongListKeepsEveryRowInPlace) {
    HistoryBytes file;
    constexpr int count = 1500;
    for (int i = 0; i < count; ++i)
        file.entry(make_record("Entry " + std::to_string(i), 0, 821197927 + 60 * i));
    file.write(dir / "ABEND.HST");
    backend.key(k::key_enter);
    expect_status("1500 entries");
    backend.keys({k::key_end, k::key_f3, k::key_up, k::key_f3});
    backend.check([](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "Entry 1499")); });
    backend.key(k::key_escape);
    ASSERT_EQ(run_history_browser(kit(), session), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].highlighted, count - 1);
    EXPECT_EQ(seen[1].highlighted, count - 2);
}

// Typed text selects the first shown entry whose row starts with it: the rows' times, in file
// order or newest first, through a filter.
TEST_F(BrowserKeys, TypedTextSelectsTheFirstRowStartingWithIt) {
    write_six();
    const auto typed = [](std::string_view text) {
        return std::vector<int>(text.begin(), text.end());
    };
    const struct {
        std::vector<int> keys;
        std::int64_t highlighted;
    } cases[] = {
        {{'w'}, 1},
        {{'T', 'h'}, 2},
        {{'s', 'a', 't'}, 5},
        {{k::key_down, 'x'}, 1},               // no row starts so: the highlight stays
        {{'t', 'u', 'e', ' ', 'j'}, 0},        // a space of the row
        {{k::key_f6, 'w'}, 1},                 // newest first: Wed 10 of entry 1 before entry 3
        {{k::key_f6, 'w', 'e', 'd'}, 1},       // and it stays there as the text grows
        {typed("fri jan 12, 1996  02:3"), 4},  // past the date into the time
        {typed("thu jan 11, 1996  02:32:07 pm "), 2},  // the whole time and past it
    };
    for (const auto& c : cases) {
        browse(c.keys);
        EXPECT_EQ(last_highlighted(), c.highlighted) << c.keys.size() << " keys";
    }
    // Through a filter: of ACCT_FS1's entries none is of a Friday.
    std::vector<int> keys = filter({"acct_fs1"});
    keys.push_back('f');
    browse(keys);
    EXPECT_EQ(last_highlighted(), 0);
    keys.back() = 's';
    browse(keys);
    EXPECT_EQ(last_highlighted(), 5);
}

TEST_F(BrowserKeys, NothingFoundSaysSoAndKeepsTheHighlight) {
    write_six();
    backend.key(k::key_enter);
    backend.keys({k::key_down, k::key_f2});
    backend.type("zebra").key(k::key_enter);
    backend.check([](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "Text Not Found")); });
    backend.keys({k::key_escape, k::key_f8});
    backend.check([](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "Text Not Found")); });
    // Find looks through the listed entries only: with ENG_FS2's filtered out, its limit is
    // not found.
    backend.keys({k::key_escape, k::key_f3});
    for (int key : filter({"acct_fs1"})) backend.key(key);
    backend.key(k::key_f2);
    backend.type("limit").key(k::key_enter);
    backend.check([](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "Text Not Found")); });
    backend.keys({k::key_escape, k::key_f3, k::key_escape});
    ASSERT_EQ(run_history_browser(kit(), session), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].highlighted, 1);
    EXPECT_EQ(seen[1].highlighted, 0);  // entry 1 hidden: the first shown is highlighted
    EXPECT_EQ(backend.bells(), 3);
}

// A filter form's keys: each field's new text (nullptr: left as it is, "" emptied), then Escape
// and the answer to "Save Changes ?".
std::vector<int> filter(std::initializer_list<const char*> fields, int answer) {
    std::vector<int> keys{k::key_f4};
    for (const char* text : fields) {
        if (text && *text) {
            for (const char* c = text; *c; ++c) keys.push_back(static_cast<unsigned char>(*c));
            keys.push_back(k::key_enter);  // ends the edit and goes to the next field
        } else if (text) {
            keys.insert(keys.end(), {k::key_delete, k::key_enter});
        } else {
            keys.push_back(k::key_tab);
        }
    }
    keys.push_back(k::key_escape);
    if (answer != 0) keys.push_back(answer);
    return keys;
}

TEST_F(BrowserKeys, FilterByServerAndText) {
    write_six();
    backend.key(k::key_enter);
    expect_status("6 entries");
    for (int key : filter({"eng_fs2"})) backend.key(key);
    // Every server whose name starts with it, ignoring case: ENG_FS22 too.
    expect_rows(
        {"Cache memory allocator exceeded the mini", "General Protection", "Invalid Opcode"});
    expect_status("3 of 6 entries, filtered");
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Recorded ABEND Entries"));
        EXPECT_FALSE(screen_shows(s, "Filter ABEND Entries"));
    });
    // The text in the server name, the whole reason or the row.
    for (int key : filter({"", "LIMIT"})) backend.key(key);
    expect_rows({"Cache memory allocator exceeded the mini"});
    for (int key : filter({nullptr, "fs22"})) backend.key(key);
    expect_rows({"Invalid Opcode"});
    for (int key : filter({nullptr, "pm \xB3 page"})) backend.key(key);
    expect_rows({"Page Fault"});
    // No, or Escape with nothing changed, keeps the filter as it is.
    for (int key : filter({nullptr, "fault"}, 'N')) backend.key(key);
    for (int key : filter({}, 0)) backend.key(key);
    expect_rows({"Page Fault"});
    expect_status("1 of 6 entries, filtered");
    // A filter of empty fields shows every entry again.
    for (int key : filter({nullptr, ""})) backend.key(key);
    expect_status("6 entries");
    expect_rows({"Page Fault", "Cache memory allocator exceeded the mini", "M\x9ALLER driver fault",
                 "General Protection", "Invalid Opcode", "Stack Exception"});
    backend.keys({k::key_escape});
    ASSERT_EQ(run_history_browser(kit(), session), 0);
}

// The Server field takes the start of a name, letter case ignored; a text that starts no server
// name of the history is said so, and the list and the filter in force stay as they were.
TEST_F(BrowserKeys, TheServerFieldTakesTheStartOfANameOrSaysThatNoneHasIt) {
    const std::vector<std::string> acct = {"Page Fault", "M\x9ALLER driver fault",
                                           "Stack Exception"};
    const struct {
        const char* typed;
        std::vector<std::string> rows;  // after it; for a refused text, the rows before it
        const char* message;
    } cases[] = {
        {"acct", acct, nullptr},
        {"ACCT_FS1", acct, nullptr},
        {"ACCT_FS12", acct, "No Server Named ACCT_FS12"},
        {"FS1", acct, "No Server Named FS1"},
        {"ENG_FS22", {"Invalid Opcode"}, nullptr},
        {"Eng_Fs2",
         {"Cache memory allocator exceeded the mini", "General Protection", "Invalid Opcode"},
         nullptr},
    };
    write_six();
    backend.key(k::key_enter);
    for (int key : filter({"acct"})) backend.key(key);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Del starts the field anew, then the text, Enter, Escape and Yes.
        std::vector<int> keys{k::key_f4, k::key_delete};
        for (const char* ch = c.typed; *ch; ++ch) keys.push_back(static_cast<unsigned char>(*ch));
        keys.insert(keys.end(), {k::key_enter, k::key_escape, k::key_enter});
        for (int key : keys) backend.key(key);
        if (c.message) {
            backend.check([&c](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, c.message)); });
            backend.key(k::key_escape);
        }
        expect_rows(c.rows);
    }
    // The filter in force is the last one taken: its text is offered again.
    backend.key(k::key_f4);
    backend.check([](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "Server   Eng_Fs2 ")); });
    backend.keys({k::key_escape, k::key_escape});
    ASSERT_EQ(run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(BrowserKeys, FilterByLocalDatesTakesBothEdgeDaysWhole) {
    ::setenv("TZ", eastern, 1);
    ::tzset();
    const auto start = static_cast<std::int32_t>(ui::local_day_start({2026, 3, 8}));
    const auto end = static_cast<std::int32_t>(ui::local_day_end({2026, 3, 9}));
    HistoryBytes file;
    file.entry(make_record("before", 0, start - 1))
        .entry(make_record("first second", 0, start))
        .entry(make_record("last second", 0, end))
        .entry(make_record("after", 0, end + 1));
    file.write(dir / "ABEND.HST");
    backend.key(k::key_enter);
    for (int key : filter({nullptr, nullptr, "2026-03-08", "2026-03-09"})) backend.key(key);
    expect_rows({"first second", "last second"});
    expect_status("2 of 4 entries, filtered");
    // A From after the To is refused in the kit's words, and the edit stays open to mend it.
    backend.keys({k::key_f4, k::key_tab, k::key_tab});
    backend.type("2026-03-10").key(k::key_enter);
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Enter A Date From 1970-01-01 To 2026-03-09"));
    });
    backend.keys({k::key_escape, k::key_backspace, k::key_backspace, '0', '9', k::key_enter});
    // And a To before the From.
    backend.type("2026-03-08").key(k::key_enter);
    backend.check([](const ui::Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Enter A Date From 2026-03-09 To 2038-01-19"));
    });
    backend.keys({k::key_escape, k::key_end, k::key_backspace, '9', k::key_enter});
    backend.keys({k::key_escape, k::key_enter});
    expect_rows({"last second"});
    for (int key : filter({nullptr, nullptr, "", "2026-03-09"})) backend.key(key);
    expect_rows({"before", "first second", "last second"});
    backend.keys({k::key_escape});
    ASSERT_EQ(run_history_browser(kit(), session), 0);
}

TEST_F(BrowserKeys, NewestFirstKeepsFileOrderAmongEqualTimes) {
    write_six();
    backend.keys({k::key_enter, k::key_down, k::key_f6});
    expect_rows({"Stack Exception", "Invalid Opcode", "M\x9ALLER driver fault",
                 "Cache memory allocator exceeded the mini", "General Protection", "Page Fault"});
    expect_status("6 entries, newest first");
    // The highlight stays on its entry, either way; the detail views open the highlighted entry.
    backend.keys({k::key_f3, k::key_down, k::key_enter});
    backend.check([](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "Available Options")); });
    backend.keys({k::key_escape, k::key_f6});
    expect_rows({"Page Fault", "Cache memory allocator exceeded the mini", "M\x9ALLER driver fault",
                 "General Protection", "Invalid Opcode", "Stack Exception"});
    expect_status("6 entries");
    backend.keys({k::key_f3, k::key_escape});
    ASSERT_EQ(run_history_browser(kit(), session), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].highlighted, 1);
    EXPECT_EQ(session.selected_index, 3);
    EXPECT_EQ(seen[1].highlighted, 3);
}

TEST_F(BrowserKeys, MarksBelongToEntriesThroughFilterAndOrder) {
    write_six();
    backend.keys({k::key_enter, k::key_f6, k::key_home, k::key_f5, k::key_down, k::key_down,
                  k::key_down, k::key_f5});
    expect_status("6 entries, 2 marked, newest first");
    for (int key : filter({"acct_fs1"})) backend.key(key);
    expect_rows({"Stack Exception", "M\x9ALLER driver fault", "Page Fault"});
    expect_status("3 of 6 entries, 2 marked (1 hidden), newest first, filtered");
    backend.check([](const ui::Screen& s) {
        const std::string row = s.row_text(row_of(s, "Stack Exception"));
        EXPECT_NE(row.find("\xFB"
                           "Sat Jan 13"),
                  std::string::npos)
            << row;
    });
    // F3 reports both, in file order; Enter opens the highlighted entry alone.
    backend.keys({k::key_f3, k::key_down, k::key_enter, k::key_escape});
    expect_status("3 of 6 entries, 2 marked (1 hidden), newest first, filtered");
    backend.keys({k::key_f6, k::key_f3});
    // F7 clears the hidden mark too.
    backend.keys({k::key_f7});
    expect_status("3 of 6 entries, filtered");
    for (int key : filter({""})) backend.key(key);
    expect_status("6 entries");
    backend.keys({k::key_f3, k::key_escape});
    ASSERT_EQ(run_history_browser(kit(), session), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Seen{5, {1, 5}}));
    EXPECT_EQ(session.selected_index, 2);
    EXPECT_EQ(seen[1], (Seen{2, {1, 5}}));  // F6 back to file order keeps the highlight
    // Nothing marked: the highlighted entry alone, and afterwards still nothing marked.
    EXPECT_EQ(seen[2], (Seen{2, {2}}));
}

TEST_F(BrowserKeys, AFilterThatShowsNothingStillReportsTheHiddenMarks) {
    write_six();
    backend.keys({k::key_enter, k::key_down, k::key_f5});
    for (int key : filter({nullptr, "zebra"})) backend.key(key);
    expect_status("0 of 6 entries, 1 marked (1 hidden), filtered");
    // Enter has no entry to open; F3 reports the marked one.
    backend.keys({k::key_enter, k::key_f3, k::key_escape});
    ASSERT_EQ(run_history_browser(kit(), session), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Seen{-1, {1}}));
}

// The list runs a key's row by the result it gave: a key has one row, and a result one key. F3
// gives the pick list's own result, whose marking rules the report relies on.
TEST(BrowserKeyTable, EachKeyAndEachResultHasOneRow) {
    const auto keys = browser_keys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j) {
            EXPECT_NE(keys[i].key, keys[j].key) << keys[i].label;
            EXPECT_NE(keys[i].result, keys[j].result) << keys[i].label;
        }
    const auto f3 = std::find_if(keys.begin(), keys.end(),
                                 [](const ui::PickKey& k) { return k.key == ui::key_f3; });
    ASSERT_NE(f3, keys.end());
    EXPECT_EQ(f3->result, ui::result_f3);
}

TEST_F(BrowserKeys, F9GroupsTheShownEntriesAndEnterShowsOneGroup) {
    const struct {
        const char* server;
        const char* reason;
        const char* process;
    } entries[] = {
        {"ACCT_FS1", "Page Fault at 0x0012AB40", "Server 03"},
        {"ENG_FS2", "General Protection", "Server 01"},
        {"ENG_FS2", "Page Fault at 0x00409C10", "Server 11"},
        {"ACCT_FS1", "Stack Exception", "Server 02"},
        {"SALES_FS3", "PAGE FAULT at 0x0012ab40", "Server 7"},
        {"ACCT_FS1", "General Protection", "Server 04"},
    };
    HistoryBytes file;
    std::int32_t time = 821197927;  // Tue Jan 09 1996 14:32:07 UTC, then a day apart
    for (const auto& e : entries) {
        AbendRecord r = make_record(e.reason, 0, time);
        r.server_name = e.server;
        r.running_process = e.process;
        file.entry(r);
        time += 86400;
    }
    file.write(dir / "ABEND.HST");
    const std::string page_fault =
        short_signature_id(signature_id(13, "Page Fault at 0x0012AB40", "Server 03"));

    backend.keys({k::key_enter, k::key_down, k::key_down, k::key_down, k::key_f5, k::key_f9});
    expect_status("3 groups, 6 entries");
    // The key-help line names the group list's own keys, and the history list's comes back.
    const auto expect_key_help = [this](const std::string& line) {
        backend.check([line](const ui::Screen& s) { EXPECT_EQ(s.row_text(24), line); });
    };
    expect_key_help(
        "  F1-Help        ENTER-Show   F3-Report   F6-Order                  ESC-Exit    ");
    // Most entries first, each with its last day, its servers and its latest reason.
    backend.check([](const ui::Screen& s) {
        const int page = row_of(s, "    3  01/13/96    3  PAGE FAULT at 0x0012ab40");
        const int protection = row_of(s, "    2  01/14/96    2  General Protection");
        const int stack = row_of(s, "    1  01/12/96    1  Stack Exception");
        EXPECT_GE(page, 0);
        EXPECT_GT(protection, page);
        EXPECT_GT(stack, protection);
    });
    // F6: the latest first, and the bottom line says so; F6 again, the most entries first.
    backend.key(k::key_f6);
    backend.check([](const ui::Screen& s) {
        EXPECT_LT(row_of(s, "General Protection"), row_of(s, "PAGE FAULT"));
    });
    expect_status("3 groups, 6 entries, latest first");
    backend.key(k::key_f6);
    expect_status("3 groups, 6 entries");
    backend.key(k::key_enter);
    expect_status("3 of 6 entries, 1 marked (1 hidden), group " + page_fault);
    expect_key_help(
        "  F1-Help                     F3-Report   F5-Mark                   ESC-Exit    ");
    expect_rows(
        {"Page Fault at 0x0012AB40", "Page Fault at 0x00409C10", "PAGE FAULT at 0x0012ab40"});
    // Marks within the group; F3 reports them and the hidden one, in file order.
    backend.keys({k::key_down, k::key_f5, k::key_f3});
    // F4 and the group together: the group's entry on SALES_FS3 is left.
    for (int key : filter({"sales_fs3"})) backend.key(key);
    expect_status("1 of 6 entries, 2 marked (2 hidden), filtered, group " + page_fault);
    // F9 groups what the filter shows; Esc there shows every entry the filter lets through.
    backend.key(k::key_f9);
    expect_status("1 group, 1 entry");
    backend.key(k::key_escape);
    expect_status("1 of 6 entries, 2 marked (2 hidden), filtered");
    for (int key : filter({""})) backend.key(key);
    expect_status("6 entries, 2 marked");
    backend.keys({k::key_f3, k::key_escape});
    ASSERT_EQ(run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Seen{2, {2, 3}}));
    EXPECT_EQ(seen[1].marked, (std::vector<std::int64_t>{2, 3}));
}

// F3 in the group list hands the report what marking the group's entries and F3 would: every
// entry of the highlighted group in file order; the user's marks are as they were after it.
TEST_F(BrowserKeys, F3InTheGroupListReportsTheGroupAsIfItWereMarked) {
    const char* const reasons[] = {"Page Fault at 0x0012AB40", "General Protection",
                                   "Page Fault at 0x00409C10", "Stack Exception",
                                   "Page Fault at 0x0012ab40"};
    HistoryBytes file;
    std::int32_t time = 821197927;
    for (const char* reason : reasons) {
        AbendRecord r = make_record(reason, 0, time);
        r.running_process = "Server 01";
        file.entry(r);
        time += 86400;
    }
    file.write(dir / "ABEND.HST");
    // The user's own mark on the stack exception; F9, F3 on the page faults (the first row).
    backend.keys(
        {k::key_enter, k::key_down, k::key_down, k::key_down, k::key_f5, k::key_f9, k::key_f3});
    // Back in the group list, on the same group; Esc, then F3 in the history list.
    expect_status("3 groups, 5 entries");
    backend.keys({k::key_escape, k::key_f3});
    // The same group marked by hand: F7 clears, F5 on entries 0, 2 and 4 from the first, F3.
    backend.keys({k::key_f7, k::key_ctrl_pgup, k::key_f5, k::key_down, k::key_down, k::key_f5,
                  k::key_down, k::key_down, k::key_f5, k::key_f3, k::key_escape});
    ASSERT_EQ(run_history_browser(kit(), session), 0);
    EXPECT_EQ(backend.keys_left(), 0u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].marked, (std::vector<std::int64_t>{0, 2, 4}));
    EXPECT_EQ(seen[1].marked, (std::vector<std::int64_t>{3}));  // the marks as they were
    EXPECT_EQ(seen[2].marked, seen[0].marked);
}

}  // namespace
}  // namespace vigilor::history
