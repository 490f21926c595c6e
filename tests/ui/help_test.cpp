/*
 * Tests the help window, the stack of help topics, the reader of help files and the search for the
 * file on disk. A small help file is built in memory and written to a temporary directory, and the
 * kit is started on it. A ScreenScope then puts a topic on the kit's stack for as long as it
 * lives, and F1 in any dialog shows the topic on top. The reader is also given damaged copies of
 * the same bytes, with no kit involved.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/ui/help_bytes.h"
#include "tests/ui/kit_fixture.h"
#include "ui/help_file.h"
#include "ui/key_tables.h"
#include "ui/screen_scope.h"
#include "ui/yes_no.h"

namespace vigilor::ui::testing {
namespace {

namespace fs = std::filesystem;

// Topic 0: one page; topic 1: no text; topic 2: three linked pages.
HelpBytes sample() {
    // Each page is its text, rows, columns, next page and previous page, with -1 for no link. The
    // second list gives each topic its first page, so topic 2 starts at page 1 and goes on to
    // pages 2 and 3. The damage tests below count on these text lengths: 21, 17, 17 and 19.
    return HelpBytes({{"Menu help\nsecond line", 8, 40},
                      {"Page one of three", 12, 50, 2, -1},
                      {"Page two of three", 12, 50, 3, 1},
                      {"Page three of three", 12, 50, -1, 2}},
                     {0, -1, 1});
}

// Starts the kit on the sample file in place of the plain fixture's missing one.
class HelpTest : public KitTest {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's directory.
        dir_ = fs::temp_directory_path() / ("vigilor-help-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        path_ = dir_ / "VIGILOR.HLP";
        // The file must be written before start() hands its path to the kit; without it every
        // topic would count as having no help.
        sample().write(path_);
        start(path_.string());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_, path_;
};

TEST_F(HelpTest, ShowsTheTopicOnTopOfTheStackInAWindowOfItsPageSize) {
    ScreenScope topic(kit(), {.help = 0});
    backend.key(key_f1);
    backend.check([](const Screen& s) {
        const int r = row_of(s, "Menu help");
        ASSERT_GE(r, 0);
        EXPECT_EQ(row_of(s, "second line"), r + 1);
        // 8 rows by 40 columns, centred.
        EXPECT_EQ(s.at((25 - 8) / 2, (80 - 40) / 2).ch, 0xC9);
        // The page size includes the frame: 8 rows by 40 columns put the upper left corner at row
        // 8, column 20 and the lower right one at row 15, column 59.
        EXPECT_EQ(s.at((25 - 8) / 2 + 7, (80 - 40) / 2 + 39).ch, 0xBC);
    });
    // The first Escape closes the help window, the second answers the question beneath it.
    backend.keys({key_escape, key_escape});
    const auto before = kit().screen().image();
    EXPECT_EQ(ui::ask_yes_no(kit(), "Q ?"), -1);
    EXPECT_EQ(kit().screen().image(), before);
}

// Keys pressed in the open help window, and a text that must be on the screen after them.
struct PagingCase {
    const char* name;
    std::vector<int> keys;
    const char* shown;  // text on the screen after the keys
};

class HelpPaging : public HelpTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(HelpPaging, MovesBetweenPages) {
    ScreenScope topic(kit(), {.help = 2});
    backend.key(key_f1);
    for (int k : GetParam().keys) backend.key(k);
    const std::string want = GetParam().shown;
    backend.check([want](const Screen& s) { EXPECT_TRUE(screen_shows(s, want)) << want; });
    // No Escape is queued, so help is still open when the script runs out, and the exception is
    // the expected end of the run. The check has been made by then.
    EXPECT_THROW(ui::ask_yes_no(kit(), "Q ?"), ScriptExhausted);
}

// Tab goes round from the last page to the first, while PgDn and PgUp stop at the ends with a
// notice: the third PgDn finds no page after the third. Any next key takes that notice away, as
// Enter does here, and the page beneath it shows again.
INSTANTIATE_TEST_SUITE_P(
    Keys, HelpPaging,
    ::testing::Values(
        PagingCase{"FirstPage", {}, "Page one of three"},
        PagingCase{"PgDn", {key_pgdn}, "Page two of three"},
        PagingCase{"PgDnPgUp", {key_pgdn, key_pgup}, "Page one of three"},
        PagingCase{"Tab", {key_tab, key_tab}, "Page three of three"},
        PagingCase{"TabFromLastToFirst", {key_tab, key_tab, key_tab}, "Page one of three"},
        PagingCase{"PgDnOnLast", {key_pgdn, key_pgdn, key_pgdn}, "This Is The Last Page"},
        PagingCase{"PgUpOnFirst", {key_pgup}, "This Is The First Page"},
        PagingCase{"NoticeGoesWithTheNextKey", {key_pgup, key_enter}, "Page one of three"},
        PagingCase{"F1ListsTheKeys", {key_f1}, "Help Keys"}),
    [](const auto& param) { return std::string(param.param.name); });

// The keys the help window's F1 lists are the keys its table takes (F1 itself is the kit's).
TEST_F(HelpTest, TheHelpKeysListNamesTheWindowsKeys) {
    ScreenScope topic(kit(), {.help = 2});
    // The first F1 opens the help window, the second lists its keys.
    backend.keys({key_f1, key_f1});
    std::vector<std::string> listed;
    backend.check([&listed](const Screen& s) {
        for (int r = 0; r < screen_rows; ++r) {
            const std::string row = s.row_text(r);
            // The blank after the colon is part of the search, so the colons inside a clock time
            // do not make a row count as a key.
            const auto colon = row.find(": ");
            if (colon == std::string::npos) continue;
            // The word before the colon, inside the notice's frame.
            const auto start = row.find_last_of(" \xBA", colon - 1);
            listed.push_back(row.substr(start + 1, colon - start - 1));
        }
    });
    // One Escape each for the list, the help window and the question.
    backend.keys({key_escape, key_escape, key_escape});
    EXPECT_EQ(ui::ask_yes_no(kit(), "Q ?"), -1);
    ASSERT_FALSE(listed.empty());
    for (const std::string& label : listed) {
        const bool kit_key = find_key(kit_keys, key_f1)->label == label;
        bool window_key = false;
        for (const HelpKey& row : help_window_keys) window_key = window_key || row.label == label;
        EXPECT_TRUE(kit_key || window_key) << label;
    }
    // The loop finds labels that no table has; the count finds keys of the table that the list
    // leaves out. The one extra row is F1, which belongs to the kit's table.
    EXPECT_EQ(listed.size(), help_window_keys.size() + 1);
}

TEST_F(HelpTest, NoHelpNoticeForEmptyStackMinusOneAndTopicWithoutText) {
    // -2 stands for an empty stack, for which no scope is made; -1 is a screen without help, and 1
    // is a topic that the file has but without text.
    for (int topic : {-2, -1, 1}) {
        std::optional<ScreenScope> scope;
        if (topic != -2) scope.emplace(kit(), ScreenSetup{.help = topic});
        backend.key(key_f1);
        backend.check([topic](const Screen& s) {
            EXPECT_TRUE(screen_shows(s, "No Help Is Available")) << topic;
        });
        backend.key(key_escape);  // the notice goes
        backend.key(key_escape);  // the question answers
        EXPECT_EQ(ui::ask_yes_no(kit(), "Q ?"), -1);
    }
}

// F1 on one of the kit's notices is the key that closes it, not a call for another notice on
// top: a held F1 neither piles up boxes to be closed one by one nor nests without end.
TEST_F(HelpTest, F1OnANoticeClosesIt) {
    // A way to bring a notice up, and what has to be on the screen once F1 has closed it again.
    struct Case {
        const char* name;
        int topic;
        std::vector<int> opening;  // keys that bring the notice up over the question
        const char* notice;
        const char* under;  // what the notice goes back to ("" for the question itself)
    } cases[] = {
        {"NoHelp", -1, {key_f1}, "No Help Is Available", ""},
        {"HelpKeys", 0, {key_f1, key_f1}, "Help Keys", "Menu help"},
        {"LastPage", 0, {key_f1, key_pgdn}, "This Is The Last Page", "Menu help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scope ends with each turn of the loop, so the next case finds only its own topic on
        // the stack.
        ScreenScope topic(kit(), {.help = c.topic});
        for (int k : c.opening) backend.key(k);
        const std::string notice = c.notice, under = c.under;
        backend.check([notice](const Screen& s) { EXPECT_TRUE(screen_shows(s, notice)); });
        backend.key(key_f1);
        backend.check([notice, under](const Screen& s) {
            EXPECT_FALSE(screen_shows(s, notice));
            if (!under.empty()) {
                EXPECT_TRUE(screen_shows(s, under));
            }
        });
        if (!under.empty()) backend.key(key_escape);  // leaves help
        backend.key(key_escape);                      // answers the question
        EXPECT_EQ(ui::ask_yes_no(kit(), "Q ?"), -1);
    }
    // A long run of F1 on the no-help notice opens and closes it in turn.
    ScreenScope no_help(kit(), {.help = -1});
    // Odd presses open the notice and even ones close it, so after 40000 it is closed and a single
    // Escape answers the question. Were each F1 to open one more box inside the last, the calls
    // would nest 40000 deep.
    for (int i = 0; i < 40000; ++i) backend.key(key_f1);
    backend.key(key_escape);
    EXPECT_EQ(ui::ask_yes_no(kit(), "Q ?"), -1);
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(HelpTest, UnknownTopicIsPushedAsMinusOneWithAWarning) {
    backend.check([](const Screen& s) { EXPECT_TRUE(screen_shows(s, "Help topic 9 is not")); });
    // The warning comes up while the scope is being made, so its check and the Escape that closes
    // it must be queued before that.
    backend.key(key_escape);
    {
        ScreenScope nine(kit(), {.help = 9});
        // The unknown topic still takes a place on the stack, so that the scope has an entry of
        // its own to remove when it ends, and the entries below it stay matched to their screens.
        EXPECT_EQ(kit().help_stack().back(), -1);
        {
            ScreenScope two(kit(), {.help = 2});
            EXPECT_EQ(kit().help_stack().back(), 2);
        }
        EXPECT_EQ(kit().help_stack().back(), -1);
    }
    EXPECT_TRUE(kit().help_stack().empty());
}

TEST_F(KitTest, MissingHelpFileMakesEveryTopicMinusOneSilently) {
    ScreenScope menu(kit(), {.help = 0});
    ScreenScope form(kit(), {.help = 7});
    // Both topics have their entry, as -1. No key is queued, so a warning that waited for one
    // would end the test with an exception.
    EXPECT_EQ(kit().help_stack(), (std::vector<int>{-1, -1}));
    EXPECT_EQ(backend.keys_left(), 0u);
}

TEST_F(KitTest, HelpStackHoldsTwentyFive) {
    std::vector<std::unique_ptr<ScreenScope>> scopes;
    // Five more than the stack can hold, so the entries of the first five scopes are dropped.
    for (int i = 0; i < 30; ++i)
        scopes.push_back(std::make_unique<ScreenScope>(kit(), ScreenSetup{.help = -1}));
    EXPECT_EQ(kit().help_stack().size(), 25u);
    // A full stack drops its oldest topic: the screens on top still find theirs.
    scopes.erase(scopes.begin() + 25, scopes.end());
    // The five newest scopes end and take their own entries with them: 25 - 5 = 20.
    EXPECT_EQ(kit().help_stack().size(), 20u);
    // Ends 25 scopes with only 20 entries left; the five whose entry was dropped must find nothing
    // to remove and do no harm.
    scopes.clear();
    EXPECT_TRUE(kit().help_stack().empty());
}

// Damaged files: each reads as far as it is sound, never past its end, never in a loop.
struct DamageCase {
    // What is done to a sound sample, whether it is still read as a help file at all, and how much
    // of it is then found.
    const char* name;
    void (*damage)(HelpBytes&);
    bool parses;
    int topic_count;
    std::vector<std::size_t> pages_of_topic_2;  // text lengths of its pages
};

class HelpDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(HelpDamage, ReadsSafely) {
    const auto& c = GetParam();
    HelpBytes h = sample();
    c.damage(h);
    const auto file = HelpFile::parse(h.bytes());
    ASSERT_EQ(file.has_value(), c.parses);
    // A file that was refused has no topics to look at, so the remaining fields of its case go
    // unused.
    if (!file) return;
    EXPECT_EQ(file->topic_count(), c.topic_count);
    std::vector<std::size_t> lengths;
    for (const auto& p : file->topic_pages(2)) lengths.push_back(p.text.size());
    EXPECT_EQ(lengths, c.pages_of_topic_2);
}

// Writes a number with its low byte first, as the file holds it: 0x7FFFFFFF becomes FF FF FF 7F.
// The four bytes must lie inside the file, as nothing here checks that.
void put32(HelpBytes& h, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) h.bytes()[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Start of page n of the sample (0-based) in the file.
std::size_t page_start(HelpBytes& h, int n) {
    // The data start with a count of 2 bytes and three topic offsets of 4 bytes each; then come
    // the pages, each a header of 24 bytes and its text. Page 2 thus lies at 14 + (24 + 21) + (24
    // + 17) = 100 bytes into the data. A change to the sample's texts or topics has to be made
    // here too.
    const std::size_t d = h.data_start();
    std::size_t at = d + 2 + 4 * 3;
    const std::size_t lengths[] = {21, 17, 17, 19};
    for (int i = 0; i < n; ++i) at += 24 + lengths[i];
    return at;
}

// A file is refused as a whole only when its header is not found; damage further on costs just the
// part it hits. A cut after one whole offset and three bytes of the next leaves 1 topic, so topic
// 2 has no pages. A cut 10 bytes into the last page's header loses that page and keeps the two
// before it.
INSTANTIATE_TEST_SUITE_P(
    Files, HelpDamage,
    ::testing::Values(
        DamageCase{"Sound", [](HelpBytes&) {}, true, 3, {17, 17, 19}},
        DamageCase{"NoSignature", [](HelpBytes& h) { h.bytes()[15] = 0x24; }, false, 0, {}},
        DamageCase{"NoEndOfHeader", [](HelpBytes& h) { h.bytes().assign(500, 'x'); }, false, 0, {}},
        DamageCase{"SignatureBeyond410",
                   [](HelpBytes& h) { h.bytes().insert(h.bytes().begin(), 400, 'x'); },
                   false,
                   0,
                   {}},
        DamageCase{"CutInTheTable",
                   [](HelpBytes& h) { h.bytes().resize(h.data_start() + 2 + 4 + 3); },
                   true,
                   1,
                   {}},
        DamageCase{"CountLargerThanFile",
                   [](HelpBytes& h) {
                       // The count becomes 65535, far more than there is room for. The reader must
                       // lower it to the number of whole 4-byte offsets that fit in the rest of
                       // the file, and topic 2 is still found.
                       h.bytes()[h.data_start()] = 0xFF;
                       h.bytes()[h.data_start() + 1] = 0xFF;
                   },
                   true,
                   static_cast<int>((sample().bytes().size() - sample().data_start() - 2) / 4),
                   {17, 17, 19}},
        DamageCase{"LinkBackToItself",
                   [](HelpBytes& h) {
                       // Links count from the start of the data, not of the file, hence the
                       // subtraction. The link to the next page is the first field of the header,
                       // so page 2 now names itself; it must be read once and not again.
                       const std::size_t p2 = page_start(h, 2);
                       put32(h, p2, static_cast<std::uint32_t>(p2 - h.data_start()));
                   },
                   true,
                   3,
                   {17, 17}},
        DamageCase{"LinkPastTheEnd",
                   [](HelpBytes& h) { put32(h, page_start(h, 1), 0xFFFFFFF0u); },
                   true,
                   3,
                   {17}},
        DamageCase{"TextLengthPastTheEnd",
                   [](HelpBytes& h) {
                       // The last two bytes of the header hold the text's length. At 65535 it runs
                       // past the end of the file, so the text is cut there and keeps its real 19
                       // characters.
                       h.bytes()[page_start(h, 3) + 22] = 0xFF;
                       h.bytes()[page_start(h, 3) + 23] = 0xFF;
                   },
                   true,
                   3,
                   {17, 17, 19}},
        DamageCase{"CutInAPageHeader",
                   [](HelpBytes& h) { h.bytes().resize(page_start(h, 3) + 10); },
                   true,
                   3,
                   {17, 17}},
        DamageCase{"TopicOffsetPastTheEnd",
                   [](HelpBytes& h) { put32(h, h.data_start() + 2 + 8, 0x7FFFFFFF); },
                   true,
                   3,
                   {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HelpLoad, AFileFarTooLargeIsNoHelpFile) {
    const fs::path path =
        fs::temp_directory_path() / ("vigilor-big-" + std::to_string(::getpid()) + ".hlp");
    sample().write(path);
    // The same content loads at its normal size, so the refusal below can only come from the
    // length.
    ASSERT_TRUE(HelpFile::load(path).has_value());
    // One byte over 16 MiB. The sound file still stands at the front, followed by zeros.
    fs::resize_file(path, (16u << 20) + 1);  // sparse: nothing is written
    EXPECT_FALSE(HelpFile::load(path).has_value());
    fs::remove(path);
    EXPECT_FALSE(HelpFile::load(path).has_value());
}

// The steps build on each other: the file is first nowhere, then in a directory of PATH, then in
// the current directory as well, which has to win.
TEST(HelpLookup, FindsTheFileInCwdThenPathThenBesideTheProgram) {
    const fs::path dir =
        fs::temp_directory_path() / ("vigilor-lookup-" + std::to_string(::getpid()));
    fs::create_directories(dir / "bin");
    // The current directory and PATH belong to the whole process, so both are kept here and put
    // back at the end for the tests that run later.
    const fs::path old_cwd = fs::current_path();
    const char* old_path = std::getenv("PATH");
    // Copied into a string, as the pointer from getenv may no longer hold once setenv has changed
    // the variable.
    const std::string saved_path = old_path ? old_path : "";
    fs::current_path(dir);
    EXPECT_EQ(find_help_file("LOOKUP.HLP"), std::nullopt);
    std::ofstream(dir / "bin" / "LOOKUP.HLP") << "x";
    ::setenv("PATH", ("/nonexistent:" + (dir / "bin").string()).c_str(), 1);
    EXPECT_EQ(find_help_file("LOOKUP.HLP"), dir / "bin" / "LOOKUP.HLP");
    std::ofstream(dir / "LOOKUP.HLP") << "x";
    // A file in the current directory is given by its bare name, not by a full path; the reader in
    // the next step compares with that same name to turn it down.
    EXPECT_EQ(find_help_file("LOOKUP.HLP"), fs::path("LOOKUP.HLP"));
    // One that the reader refuses is passed over for the next place.
    EXPECT_EQ(find_help_file("LOOKUP.HLP", [](const fs::path& p) { return p != "LOOKUP.HLP"; }),
              dir / "bin" / "LOOKUP.HLP");
    ::setenv("PATH", saved_path.c_str(), 1);
    // Must come before the directory is removed, or the process would be left in one that no
    // longer exists.
    fs::current_path(old_cwd);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vigilor::ui::testing
