// One search rule for the console's find and filter and for vigilor-report list -g: a table of
// texts (CP437, as the console takes them; UTF-8 for -g, and plain, a regular expression that
// means the same) and the entries each reaches, checked against all three.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/list_query.h"
#include "history/abend_text.h"
#include "history/browser_entries.h"
#include "history/entry_search.h"
#include "platform/cp437.h"

namespace vigilor {
namespace {

struct Fixture {
    std::vector<cli::HistoryEntry> entries;
    history::EntryTexts texts;
    ui::List rows;
};

Fixture fixture() {
    const struct {
        const char* server;
        const char* reason;
        const char* process;
    } records[] = {
        {"ENG_FS2", "Page Fault", "Remirror"},
        {"ACCT_FS1", "General Protection", "CLIB.NLM"},
        {"CAF\x90", "Invalid Opcode", "Server 01"},  // CAFÉ
        {"FS3", "NMI Parity Error", ""},
    };
    Fixture f;
    f.rows.set_order(ui::List::Order::insertion);
    std::int64_t index = 0;
    for (const auto& r : records) {
        cli::HistoryEntry e;
        e.index = index++;
        e.record.server_name = r.server;
        e.record.abend_reason = r.reason;
        e.record.running_process = r.process;
        e.record.abend_time = 1797999699 + static_cast<std::int32_t>(e.index) * 3600;
        f.texts.add(e.record.abend_time, e.record.server_name, e.record.abend_reason,
                    e.record.running_process);
        f.rows.append(history::format_row_text(e.record.abend_time, e.record.abend_reason));
        f.entries.push_back(e);
    }
    return f;
}

std::set<int> by_list_grep(const Fixture& f, const std::string& text) {
    cli::ListQuery query;
    query.grep = platform::cp437_to_utf8(text);  // typed on a command line
    const cli::ListMatcher matcher(query);
    std::set<int> out;
    for (const auto& e : f.entries)
        if (matcher.matches(e)) out.insert(static_cast<int>(e.index));
    return out;
}

std::set<int> by_filter(const Fixture& f, const std::string& text) {
    history::EntryFilter filter;
    filter.text = text;
    const auto shown = history::shown_entries(f.texts, f.rows, filter, false);
    return {shown.begin(), shown.end()};
}

// Every entry that F2 then F8 again and again stops at, from the first row.
std::set<int> by_find(const Fixture& f, const std::string& text) {
    const platform::FoldedNeedle needle(text);
    std::set<int> out;
    int at = 0;
    for (std::size_t step = 0; step <= f.entries.size(); ++step) {
        at = history::find_next_entry(f.texts, f.rows, needle, at);
        if (at < 0) break;
        out.insert(at);
    }
    return out;
}

TEST(SearchParts, FindFilterAndGrepReachTheSameEntries) {
    const Fixture f = fixture();
    const struct {
        const char* text;
        std::set<int> reached;
    } cases[] = {
        {"eng_fs2", {0}},            // the server name, case ignored
        {"page fault", {0}},         // the whole reason
        {"protection", {1}},         // past what a row shows of a long reason too
        {"Remirror Process", {0}},   // the process as the views show it
        {"r process", {0}},          // its end and the word the views add
        {"clib.nlm", {1}},           // the process as the record holds it
        {"process", {0, 1, 2, 3}},   // the word every entry shows
        {" process", {0, 1, 2, 3}},  // even with no process named
        {"caf\x82", {2}},            // CP437's accented capitals fold too
        {"ENG_FS2Page", {}},         // a text never runs from one part into the next
        {"Fault Remirror", {}},     {"nlm process", {1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(by_list_grep(f, c.text), c.reached) << c.text;
        EXPECT_EQ(by_filter(f, c.text), c.reached) << c.text;
        EXPECT_EQ(by_find(f, c.text), c.reached) << c.text;
    }
}

TEST(SearchParts, TheHaltMessageShowsTheProcessAsItIsSearched) {
    history::AbendRecord r;
    r.running_process = "Remirror";
    const std::string message = history::format_abend_message(r);
    EXPECT_NE(message.find("Running Process: " + history::shown_process("Remirror") + "\n"),
              std::string::npos);
    std::string room;
    EXPECT_EQ(history::search_parts(r, room).shown_process, "Remirror Process");
}

}  // namespace
}  // namespace vigilor
