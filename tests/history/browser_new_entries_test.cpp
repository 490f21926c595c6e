// The history list while the server module appends to its file: the bottom frame counts the
// complete entries appended since the list was read, the rows stay as they are until Ctrl+R
// reads them, and a file replaced or cut short under the list is read again from the start.
// The key loop's waits without a key are the scripted backend's key_none steps; the watch is
// looked at by inotify, or (VIGILOR_FOLLOW_POLL) by the second passing on the backend's clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "history/browser_entries.h"
#include "history/browser_groups.h"
#include "history/history_browser.h"
#include "history/history_watch.h"
#include "history/watched_path.h"
#include "platform/fd.h"
#include "tests/history/history_fixture.h"
#include "tests/history/list_rows.h"
#include "tests/platform/drop_root.h"
#include "tests/platform/temp_dir.h"
#include "tests/ui/kit_fixture.h"

namespace vigilor::history {
namespace {

using testing::HistoryBytes;
using testing::make_record;
using testing::make_screen;
using ui::testing::row_of;
using ui::testing::screen_shows;
namespace k = ui;

constexpr std::int32_t base_time = 821197927;  // Tue Jan 09 1996 14:32:07 UTC

TEST(ListStatusFit, PartsGiveWayInTheirOrderAndTheNewCountNever) {
    ListStatus all;
    all.total = 120;
    all.shown = 70;
    all.marked = 12;
    all.hidden_marked = 3;
    all.newest_first = true;
    all.filtered = true;
    all.new_entries = 2;
    ListStatus plain;
    plain.total = 12;
    plain.new_entries = 1;
    ListStatus changed = all;
    changed.file_changed = true;
    ListStatus grouped = all;
    grouped.filtered = false;
    grouped.group = "1a2b3c";
    const struct {
        const ListStatus& status;
        std::size_t room;
        const char* text;
    } cases[] = {
        {all, 89,
         "70 of 120 entries, 12 marked (3 hidden), newest first, filtered, 2 new: Ctrl+R reads "
         "them"},
        {all, 88, "70 of 120 entries, 12 marked (3 hidden), filtered, 2 new: Ctrl+R reads them"},
        {all, 75, "70 of 120 entries, 12 marked (3 hidden), filtered, 2 new: Ctrl+R reads them"},
        // The list's frame has room for 74.
        {all, 74, "70 of 120 entries, 12 marked (3 hidden), 2 new: Ctrl+R reads them"},
        {all, 65, "70 of 120 entries, 12 marked (3 hidden), 2 new: Ctrl+R reads them"},
        {all, 64, "70 of 120 entries, 2 new: Ctrl+R reads them"},
        {all, 10, "70 of 120 entries, 2 new: Ctrl+R reads them"},
        {plain, 74, "12 entries, 1 new: Ctrl+R reads it"},
        {changed, 50, "70 of 120 entries, history file has changed"},
        {grouped, 93,
         "70 of 120 entries, 12 marked (3 hidden), newest first, group 1a2b3c, 2 new: Ctrl+R "
         "reads them"},
        {grouped, 92,
         "70 of 120 entries, 12 marked (3 hidden), group 1a2b3c, 2 new: Ctrl+R reads them"},
        {grouped, 78, "70 of 120 entries, group 1a2b3c, 2 new: Ctrl+R reads them"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_list_status(c.status, c.room), c.text) << c.room << ": " << c.text;
}

struct Mode {
    const char* name;
    const char* poll;  // VIGILOR_FOLLOW_POLL, nullptr: inotify
    int advance_ms;    // how far the clock goes at each wait without a key
    friend void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }
};

class BrowserNewEntries : public ui::testing::KitTest, public ::testing::WithParamInterface<Mode> {
  protected:
    void SetUp() override {
        if (GetParam().poll)
            ::setenv("VIGILOR_FOLLOW_POLL", GetParam().poll, 1);
        else
            ::unsetenv("VIGILOR_FOLLOW_POLL");
        session.history_path = file().string();
        session.run_report = [this](ui::Kit& kit) {
            const ui::List& list = kit.list();
            Seen s;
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
    void TearDown() override { ::unsetenv("VIGILOR_FOLLOW_POLL"); }
    std::filesystem::path file() const { return dir / "ABEND.HST"; }

    static HistoryBytes entries(std::initializer_list<const char*> reasons, int from = 0) {
        HistoryBytes b;
        for (const char* r : reasons) b.entry(make_record(r, 0, base_time + 86400 * from++));
        return b;
    }
    // Appends bytes to the file as the server module does, in place.
    static void append(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                       std::size_t from = 0, std::size_t n = std::string::npos) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        n = std::min(n, bytes.size() - from);
        out.write(reinterpret_cast<const char*>(bytes.data() + from),
                  static_cast<std::streamsize>(n));
    }
    // A wait for a key that runs out: `f` first changes the file.
    void wait(const std::function<void()>& f = {}) {
        backend.check([this, f](const ui::Screen&) {
            if (f) f();
            now_ms += GetParam().advance_ms;
            backend.set_monotonic_ms(now_ms);
        });
        backend.key(k::key_none);
    }
    void expect_status(const std::string& status) {
        backend.check([status](const ui::Screen& s) {
            EXPECT_GE(row_of(s, " " + status + " \xCD"), 0) << status;
        });
    }
    void expect_rows(const std::vector<std::string>& reasons) {
        backend.check(
            [reasons](const ui::Screen& s) { EXPECT_EQ(testing::shown_reasons(s), reasons); });
    }
    void run() {
        backend.key(k::key_escape);
        ASSERT_EQ(run_history_browser(kit(), session), 0);
        EXPECT_EQ(backend.keys_left(), 0u);
    }

    struct Seen {
        std::int64_t highlighted = -1;
        std::vector<std::int64_t> marked;
        bool operator==(const Seen&) const = default;
    };
    vigilor::testing::TempDir dir;
    HistorySession session;
    std::vector<Seen> seen;
    std::int64_t now_ms = 0;
};

TEST_P(BrowserNewEntries, CountedThenReadByCtrlRWithMarksAndHighlightKept) {
    entries({"Page Fault", "General Protection", "Invalid Opcode"}).write(file());
    backend.keys({k::key_enter, k::key_down, k::key_f5, k::key_down});
    expect_status("3 entries, 1 marked");
    // Two whole entries and the first half of a third's record.
    const auto more = entries({"Stack Exception", "NMI Parity Error", "Double Fault"}, 3).bytes;
    wait([&] { append(file(), more, 0, 2 * record_size + 300); });
    expect_status("3 entries, 1 marked, 2 new: Ctrl+R reads them");
    expect_rows({"Page Fault", "General Protection", "Invalid Opcode"});
    // Between looks no descriptor of the history is open.
    backend.check([this](const ui::Screen&) {
        const auto history = std::filesystem::canonical(file());
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            EXPECT_NE(std::filesystem::read_symlink(fd.path(), ec), history) << fd.path();
        }
    });
    backend.key(k::key_ctrl_r);
    expect_status("5 entries, 1 marked");
    expect_rows({"Page Fault", "General Protection", "Invalid Opcode", "Stack Exception",
                 "NMI Parity Error"});
    backend.key(k::key_f3);
    // The rest of the fragment: one more; the rows stay until the key.
    wait([&] { append(file(), more, 2 * record_size + 300); });
    expect_status("5 entries, 1 marked, 1 new: Ctrl+R reads it");
    expect_rows({"Page Fault", "General Protection", "Invalid Opcode", "Stack Exception",
                 "NMI Parity Error"});
    backend.keys({k::key_ctrl_r, k::key_f3});
    expect_status("6 entries, 1 marked");
    run();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Seen{2, {1}}));
    EXPECT_EQ(seen[1], (Seen{2, {1}}));
}

// Counts the opens of one name in a directory, by inotify: reads and writes through a
// descriptor already open are none, nor is a stat.
class OpensOf {
  public:
    OpensOf(const std::filesystem::path& dir, std::string name)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
        // The closes keep two opens apart: the kernel folds an event into an equal one queued
        // just before it.
        if (fd_.valid() && ::inotify_add_watch(fd_.get(), dir.c_str(), IN_OPEN | IN_CLOSE) < 0)
            fd_.reset(-1);
    }
    bool valid() const { return fd_.valid(); }
    // The opens since the last call.
    int take() {
        int n = 0;
        drain_events(fd_.get(), [this, &n](int, std::uint32_t mask, std::string_view name) {
            if ((mask & IN_OPEN) && name == name_) ++n;
        });
        return n;
    }

  private:
    platform::Fd fd_;
    std::string name_;
};

TEST_P(BrowserNewEntries, CtrlRChecksAndReadsTheFileWithOneOpen) {
    const bool reopening = GetParam().poll && std::string(GetParam().poll) == "reopen";
    const auto more = entries({"Stack Exception", "NMI Parity Error"}, 3).bytes;
    const struct {
        const char* name;
        bool looked = false;  // a look counted the change before the key
        std::function<void(const std::filesystem::path&)> change;
        std::vector<std::string> rows;  // after Ctrl+R
        bool box = false;               // "History File Has Changed"
        int opens = 1;
    } cases[] = {
        {"appended, counted",
         true,
         [&](const auto& f) { append(f, more); },
         {"Page Fault", "General Protection", "Stack Exception", "NMI Parity Error"}},
        {"appended since the last look",
         false,
         [&](const auto& f) { append(f, more); },
         {"Page Fault", "General Protection", "Stack Exception", "NMI Parity Error"}},
        // None: the key opens the file all the same, to check the listed rows.
        {"nothing new", false, [](const auto&) {}, {"Page Fault", "General Protection"}},
        // A stat sees nothing here (inode, size and time as they were): the rows tell.
        {"rewritten in place, the same size, its time put back",
         false,
         [](const std::filesystem::path& f) {
             struct stat before {};
             ASSERT_EQ(::stat(f.c_str(), &before), 0);
             entries({"Invalid Opcode", "Stack Exception"}).write(f);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
         },
         {"Invalid Opcode", "Stack Exception"},
         true},
        {"renamed over since the last look",
         false,
         [](const std::filesystem::path& f) {
             entries({"Invalid Opcode"}).write(f.string() + ".new");
             std::filesystem::rename(f.string() + ".new", f);
         },
         {"Invalid Opcode"},
         true},
        {"cut short since the last look",
         false,
         [](const std::filesystem::path& f) { std::filesystem::resize_file(f, record_size); },
         {"Page Fault"},
         true},
    };
    OpensOf opens(dir.path(), "ABEND.HST");
    ASSERT_TRUE(opens.valid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entries({"Page Fault", "General Protection"}).write(file());
        backend.key(k::key_enter);
        expect_status("2 entries");
        if (c.looked) {
            wait([&] { c.change(file()); });
            expect_status("2 entries, 2 new: Ctrl+R reads them");
        } else {
            wait();
        }
        backend.check([&](const ui::Screen&) {
            if (!c.looked) c.change(file());
            opens.take();
        });
        backend.key(k::key_ctrl_r);
        if (c.box) {
            backend.check([](const ui::Screen& s) {
                EXPECT_TRUE(screen_shows(s, "History File Has Changed"));
            });
            backend.key(k::key_escape);
        }
        // A file read again from the start is read through that open; on the reopening way the
        // new watch's first look at the path is an open of its own.
        backend.check([&](const ui::Screen&) {
            EXPECT_EQ(opens.take(), c.opens + (c.box && reopening ? 1 : 0));
        });
        expect_rows(c.rows);
        run();
    }
}

TEST_P(BrowserNewEntries, NewestFirstPutsThemOnTopAndTheFilterStillApplies) {
    HistoryBytes start = entries({"Page Fault", "General Protection"});
    start.write(file());
    AbendRecord other = make_record("Page Fault", 0, base_time + 5 * 86400);
    other.server_name = "ENG_FS2";
    HistoryBytes more = entries({"Page Fault"}, 3);
    more.entry(other);
    backend.keys({k::key_enter, k::key_f6, k::key_down});
    backend.key(k::key_f4).type("fs1").keys({k::key_enter, k::key_escape, k::key_enter});
    expect_status("2 of 2 entries, newest first, filtered");
    wait([&] { append(file(), more.bytes); });
    expect_status("2 of 2 entries, newest first, filtered, 2 new: Ctrl+R reads them");
    backend.key(k::key_ctrl_r);
    // ENG_FS2's entry is listed but filtered out; the new FS1 entry, the newest, is on top.
    expect_status("3 of 4 entries, newest first, filtered");
    expect_rows({"Page Fault", "General Protection", "Page Fault"});
    backend.key(k::key_f3);
    run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].highlighted, 0);  // Page Fault of the first row, now the third
}

TEST_P(BrowserNewEntries, TheGroupShownAloneTakesItsNewEntries) {
    entries({"Page Fault", "Page Fault", "General Protection"}).write(file());
    // F9, Enter: the largest group, Page Fault, alone.
    backend.keys({k::key_enter, k::key_f9, k::key_enter});
    const std::string page_fault = short_signature_id(signature_id(13, "Page Fault", "Server 01"));
    expect_status("2 of 3 entries, group " + page_fault);
    wait([&] { append(file(), entries({"General Protection", "Page Fault"}, 3).bytes); });
    expect_status("2 of 3 entries, group " + page_fault + ", 2 new: Ctrl+R reads them");
    backend.key(k::key_ctrl_r);
    expect_status("3 of 5 entries, group " + page_fault);
    expect_rows({"Page Fault", "Page Fault", "Page Fault"});
    run();
}

TEST_P(BrowserNewEntries, ARowListedWhileItsRecordWasWrittenIsMadeWholeByCtrlR) {
    // The list is read while the server module has written 60 bytes of the second record.
    const auto bytes = entries({"Page Fault", "Stack Exception", "Invalid Opcode"}).bytes;
    append(file(), bytes, 0, record_size + 60);
    backend.key(k::key_enter);
    expect_rows({"Page Fault", "Stac"});
    wait([&] { append(file(), bytes, record_size + 60, record_size - 60); });
    // No new entry, and the row as it was listed until the key.
    expect_status("2 entries");
    expect_rows({"Page Fault", "Stac"});
    backend.key(k::key_ctrl_r);
    expect_rows({"Page Fault", "Stack Exception"});
    expect_status("2 entries");
    // Found by its whole reason now; and the next entry is counted after it.
    backend.key(k::key_f2).type("exception").key(k::key_enter);
    wait([&] { append(file(), bytes, 2 * record_size); });
    expect_status("2 entries, 1 new: Ctrl+R reads it");
    backend.keys({k::key_ctrl_r, k::key_f3});
    expect_rows({"Page Fault", "Stack Exception", "Invalid Opcode"});
    run();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].highlighted, 1);
}

TEST_P(BrowserNewEntries, F9AfterCtrlRGroupsTheNewEntryAndTheRowMadeWhole) {
    // The list is read while the second record is half written; F9 groups its fragment.
    const auto bytes = entries({"Page Fault", "Page Fault", "Stack Exception"}).bytes;
    append(file(), bytes, 0, record_size + 60);
    backend.keys({k::key_enter, k::key_f9});
    expect_status("2 groups, 2 entries");
    backend.key(k::key_escape);
    expect_rows({"Page Fault", "Page"});
    wait([&] { append(file(), bytes, record_size + 60); });
    expect_status("2 entries, 1 new: Ctrl+R reads it");
    backend.key(k::key_ctrl_r);
    expect_rows({"Page Fault", "Page Fault", "Stack Exception"});
    // The whole row joins the first one's group, and the new entry has one of its own.
    backend.key(k::key_f9);
    expect_status("2 groups, 3 entries");
    backend.key(k::key_enter);
    const std::string page_fault = short_signature_id(signature_id(13, "Page Fault", "Server 01"));
    expect_status("2 of 3 entries, group " + page_fault);
    expect_rows({"Page Fault", "Page Fault"});
    run();
}

TEST_P(BrowserNewEntries, AnEntryCountsOnceItsScreensAreThere) {
    entries({"Page Fault"}).write(file());
    HistoryBytes more;
    more.entry(make_record("Stack Exception", 2, base_time + 86400),
               {make_screen("System Console"), make_screen("Monitor")});
    backend.key(k::key_enter);
    // The record, then one of its two screens: not yet complete.
    wait([&] { append(file(), more.bytes, 0, record_size); });
    expect_status("1 entry");
    wait([&] { append(file(), more.bytes, record_size, saved_screen_size); });
    expect_status("1 entry");
    wait([&] { append(file(), more.bytes, record_size + saved_screen_size); });
    expect_status("1 entry, 1 new: Ctrl+R reads it");
    backend.key(k::key_ctrl_r);
    expect_rows({"Page Fault", "Stack Exception"});
    run();
}

TEST_P(BrowserNewEntries, AReplacedOrCutFileIsReadAgainFromTheStart) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
        std::vector<std::string> rows;  // after Ctrl+R
    } cases[] = {
        {"renamed over",
         [](const std::filesystem::path& f) {
             entries({"Invalid Opcode", "General Protection", "Stack Exception"})
                 .write(f.string() + ".new");
             std::filesystem::rename(f.string() + ".new", f);
         },
         {"Invalid Opcode", "General Protection", "Stack Exception"}},
        {"cut short",
         [](const std::filesystem::path& f) { std::filesystem::resize_file(f, record_size); },
         {"Page Fault"}},
        {"rewritten in place",
         [](const std::filesystem::path& f) {
             entries({"Page Fault", "Invalid Opcode", "NMI Parity Error"}).write(f);
         },
         {"Page Fault", "Invalid Opcode", "NMI Parity Error"}},
        {"removed and made again",
         [](const std::filesystem::path& f) {
             std::filesystem::remove(f);
             entries({"Stack Exception"}).write(f);
         },
         {"Stack Exception"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entries({"Page Fault", "General Protection"}).write(file());
        backend.keys({k::key_enter, k::key_f5});
        expect_status("2 entries, 1 marked");
        wait([&] { c.change(file()); });
        expect_status("2 entries, 1 marked, history file has changed");
        expect_rows({"Page Fault", "General Protection"});
        backend.key(k::key_ctrl_r);
        backend.check(
            [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "History File Has Changed")); });
        backend.key(k::key_escape);
        expect_rows(c.rows);
        expect_status(std::to_string(c.rows.size()) + (c.rows.size() == 1 ? " entry" : " entries"));
        // Read again, the list is watched from there on.
        wait([&] { append(file(), entries({"Double Fault"}, 7).bytes); });
        expect_status(std::to_string(c.rows.size()) + (c.rows.size() == 1 ? " entry" : " entries") +
                      ", 1 new: Ctrl+R reads it");
        run();
    }
}

// A look checks only the first and the last listed records: a record between them rewritten in
// place, same size, same file, is found by the view that reads it, and the list then says so and
// reads the file again at Ctrl+R as it does a replaced one.
TEST_P(BrowserNewEntries, ARecordAViewFindsRewrittenMakesTheListReadAgain) {
    entries({"Page Fault", "General Protection", "Invalid Opcode"}).write(file());
    backend.keys({k::key_enter, k::key_down});
    wait([&] { entries({"Page Fault", "Stack Exception", "Invalid Opcode"}).write(file()); });
    wait();
    expect_status("3 entries");
    // The options menu, then its first view, the ABEND message.
    backend.keys({k::key_enter, k::key_enter});
    backend.check(
        [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "History File Has Changed")); });
    backend.keys({k::key_escape, k::key_escape});
    expect_status("3 entries, history file has changed");
    expect_rows({"Page Fault", "General Protection", "Invalid Opcode"});
    backend.key(k::key_ctrl_r);
    backend.check(
        [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "History File Has Changed")); });
    backend.key(k::key_escape);
    expect_rows({"Page Fault", "Stack Exception", "Invalid Opcode"});
    expect_status("3 entries");
    run();
}

// A history that can no longer be opened (made unreadable, or removed) leaves the list as it
// is, with the message of any open that fails, also when new entries were counted before.
TEST_P(BrowserNewEntries, CtrlRSaysSoWhenTheFileCanNoLongerBeOpened) {
    VIGILOR_SKIP_UNLESS_ROOT();
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
        bool appended;  // an entry counted before the change
    } cases[] = {
        {"unreadable", [](const std::filesystem::path& f) { ::chmod(f.c_str(), 0); }, false},
        {"unreadable after an append",
         [](const std::filesystem::path& f) { ::chmod(f.c_str(), 0); }, true},
        {"removed", [](const std::filesystem::path& f) { std::filesystem::remove(f); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());  // the last case's file, mode 0 or gone
        entries({"Page Fault"}).write(file());
        for (const auto& path : {dir.path(), file()})
            ASSERT_EQ(
                ::chown(path.c_str(), vigilor::testing::nobody_uid, vigilor::testing::nobody_gid),
                0);
        EXPECT_TRUE(vigilor::testing::as_nobody([&] {
            backend.key(k::key_enter);
            if (c.appended) {
                wait([&] { append(file(), entries({"Stack Exception"}, 1).bytes); });
                expect_status("1 entry, 1 new: Ctrl+R reads it");
            }
            wait([&] { c.change(file()); });
            backend.key(k::key_ctrl_r);
            backend.check(
                [](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "Cannot Open File")); });
            backend.key(k::key_escape);
            expect_rows({"Page Fault"});
            run();
            return !::testing::Test::HasFailure();
        }));
    }
}

TEST_P(BrowserNewEntries, NothingIsLookedAtWhileADialogIsOpen) {
    entries({"Page Fault"}).write(file());
    backend.keys({k::key_enter, k::key_f2});
    wait([&] { append(file(), entries({"Stack Exception"}, 1).bytes); });
    backend.check([](const ui::Screen& s) { EXPECT_FALSE(screen_shows(s, "new: Ctrl+R")); });
    backend.key(k::key_escape);
    wait();
    expect_status("1 entry, 1 new: Ctrl+R reads it");
    run();
}

INSTANTIATE_TEST_SUITE_P(Watches, BrowserNewEntries,
                         ::testing::Values(Mode{"inotify", nullptr, 0}, Mode{"poll", "1", 1000},
                                           Mode{"reopen", "reopen", 1000}),
                         [](const auto& p) { return std::string(p.param.name); });

// What the listing walk of `path` read, as the browser hands it to its watch.
ListedHistory listed_from_walk(const std::filesystem::path& path) {
    ListedHistory listed;
    auto opened = HistoryReader::open_file(path);
    EXPECT_TRUE(opened.ok());
    HistoryReader& walk = opened.value;
    listed.identity = walk.identity();
    walk.list_entries([&](std::int64_t, const RecordBytes& record) {
        listed.note(walk.current_row(), record);
        return true;
    });
    listed.entries = walk.next_index();
    listed.size = walk.position();
    return listed;
}

TEST(HistoryWatchEvents, OnlyEventsAboutTheHistorysNameWakeALook) {
    ::unsetenv("VIGILOR_FOLLOW_POLL");
    vigilor::testing::TempDir dir;
    const auto file = dir / "ABEND.HST";
    HistoryBytes().entry(make_record("Page Fault")).write(file);
    // Another name of the same file in the same directory: its writes are events about that
    // name, and the same bytes.
    std::filesystem::create_hard_link(file, dir / "OTHER.HST");
    HistoryWatch watch(file, listed_from_walk(file), 0);
    if (watch.fd() < 0) GTEST_SKIP() << "no inotify here";
    EXPECT_FALSE(watch.look(0));  // the first look, due at once, finds nothing new
    const auto one = [](const char* reason) {
        HistoryBytes b;
        b.entry(make_record(reason));
        return b.bytes;
    };
    const auto append_to = [](const std::filesystem::path& path,
                              const std::vector<std::uint8_t>& b) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    append_to(dir / "OTHER.HST", one("Stack Exception"));
    EXPECT_FALSE(watch.look(10));
    EXPECT_EQ(watch.new_entries(), 0);
    // The second is up: the look every second finds it.
    EXPECT_TRUE(watch.look(1000));
    EXPECT_EQ(watch.new_entries(), 1);
    append_to(file, one("General Protection"));
    EXPECT_TRUE(watch.look(1010));
    EXPECT_EQ(watch.new_entries(), 2);
    EXPECT_FALSE(watch.changed());
}

TEST(HistoryWatchEvents, ABurstOfAppendsOpensTheFileAFewTimesNotOncePerEntry) {
    ::unsetenv("VIGILOR_FOLLOW_POLL");
    vigilor::testing::TempDir dir;
    const auto file = dir / "ABEND.HST";
    HistoryBytes().entry(make_record("Page Fault")).write(file);
    HistoryWatch watch(file, listed_from_walk(file), 0);
    if (watch.fd() < 0) GTEST_SKIP() << "no inotify here";
    OpensOf opens(dir.path(), "ABEND.HST");
    ASSERT_TRUE(opens.valid());
    watch.look(0);
    HistoryBytes entry;
    entry.entry(make_record("Stack Exception"));
    // The server module's way: one write of each entry through its open file.
    const platform::Fd out(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(out.valid());
    const auto append = [&] {
        ASSERT_EQ(::write(out.get(), entry.bytes.data(), entry.bytes.size()),
                  static_cast<ssize_t>(entry.bytes.size()));
    };
    opens.take();
    // The first entry of a burst is told at once.
    append();
    EXPECT_TRUE(watch.look(1));
    EXPECT_EQ(watch.new_entries(), 1);
    EXPECT_EQ(opens.take(), 1);
    // 999 more, a millisecond apart, each followed by the wait's look: a few opens, not 999.
    std::int64_t now = 1;
    for (int i = 0; i < 999; ++i) {
        append();
        watch.look(++now);
    }
    EXPECT_LE(opens.take(), 12);
    // The look that ends the last gathering counts them all.
    watch.look(now + 1000);
    EXPECT_EQ(watch.new_entries(), 1000);
    EXPECT_FALSE(watch.changed());
    // Read, the next entry is told at once again.
    watch.read_new(now + 1000, [](const RecordBytes&, const EntryRow&) {});
    append();
    EXPECT_TRUE(watch.look(now + 1001));
    EXPECT_EQ(watch.new_entries(), 1);
}

TEST(BrowserNewEntriesPoll, TheFileIsLookedAtOnceASecond) {
    // Without inotify, a wait that ends before the second is up looks at nothing.
    vigilor::testing::TempDir dir;
    ::setenv("VIGILOR_FOLLOW_POLL", "1", 1);
    ui::ScriptedBackend backend;
    ui::Kit kit(backend, ui::testing::test_identity(), "NO-SUCH-HELP-FILE.HLP");
    HistorySession session;
    session.history_path = (dir / "ABEND.HST").string();
    HistoryBytes().entry(make_record("Page Fault")).write(dir / "ABEND.HST");
    backend.key(k::key_enter);
    backend.key(k::key_none);  // the first look, at once
    backend.check([&](const ui::Screen&) {
        HistoryBytes more;
        more.entry(make_record("Stack Exception"));
        std::ofstream out(dir / "ABEND.HST", std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(more.bytes.data()),
                  static_cast<std::streamsize>(more.bytes.size()));
        backend.set_monotonic_ms(999);
    });
    backend.key(k::key_none);
    backend.check([](const ui::Screen& s) { EXPECT_FALSE(screen_shows(s, "1 new")); });
    backend.check([&](const ui::Screen&) { backend.set_monotonic_ms(1000); });
    backend.key(k::key_none);
    backend.check([](const ui::Screen& s) { EXPECT_TRUE(screen_shows(s, "1 entry, 1 new")); });
    backend.key(k::key_escape);
    EXPECT_EQ(run_history_browser(kit, session), 0);
    ::unsetenv("VIGILOR_FOLLOW_POLL");
}

}  // namespace
}  // namespace vigilor::history
