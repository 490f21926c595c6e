// Which ABENDs `vigilor-report list` shows and in which order, as journalctl users ask for them:
// a period, server names, a text to find, newest first (-r), the N newest (-n), and the entries
// of several history files merged by ABEND time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/grep_pattern.h"
#include "cli/history_scan.h"
#include "platform/cp437_fold.h"

namespace vigilor::cli {

struct ListQuery {
    std::optional<std::int64_t> since, until;
    // Typed on the command line, so UTF-8: matched against the file's CP437 texts.
    std::vector<std::string> servers;  // any of them, whole names, letter case a-z ignored
    std::string grep;                  // a PCRE2 pattern over an entry's search parts; empty: any
    bool case_sensitive = false;
    bool reverse = false;
    std::optional<std::int64_t> lines;
};

class ListMatcher {
  public:
    explicit ListMatcher(const ListQuery& query);
    // Reads only the texts that texts() names: a walk decodes no others.
    bool matches(const HistoryEntry& entry) const;
    // The texts of a record that matches() reads (history::RecordTexts).
    unsigned texts() const;
    // Whether matches() takes every entry without reading it.
    bool takes_every_entry() const;

  private:
    std::optional<std::int64_t> since_, until_;
    std::vector<std::string> servers_;            // CP437
    std::shared_ptr<const GrepPattern> pattern_;  // none: every entry
    bool never_ = false;                          // a grep that did not compile
    // Any of the above given: matches() reads the entry, and without it takes every one
    // unread, as takes_every_entry() says (one fact for both, so that the walk that decodes
    // nothing for a count of every entry follows what matches() does).
    bool filters_ = false;
    mutable std::string room_;  // the shown process of the entry being matched
};

struct ListedEntry {
    std::size_t file = 0;  // its history's place among the --history files
    HistoryEntry entry;
};

// What the selection keeps of an entry: what orders it and where its record stands, so that the
// record is read again when its row is written (24 bytes an entry, not the decoded record).
struct ListedKey {
    std::int64_t index = 0;    // in its file
    std::uint64_t offset = 0;  // of its record
    std::int32_t abend_time = 0;
    std::uint32_t file = 0;  // its history's place among the --history files
};
static_assert(sizeof(ListedKey) == 24);

// The matching entries of every file, in the order they are shown: file order for one file; by
// ABEND time for several (ties in the order of the files, then file order); newest first with
// -r (ties the same way, as the browser's newest-first order keeps them). With -n only the N
// newest are kept while the files are walked, so memory stays at N entries. The files are
// walked one after the other, each in file order, so (file, index) is the order of the walks.
class ListSelection {
  public:
    ListSelection(const ListQuery& query, std::size_t file_count);
    // Whether rows can go out as the walk gives them, with nothing kept.
    static bool streams(const ListQuery& query, std::size_t file_count) {
        return file_count == 1 && !query.reverse && !query.lines;
    }
    void add(std::size_t file, const HistoryEntry& entry);
    // The entries to show, in their order (the keys themselves, handed over: nothing is kept).
    std::vector<ListedKey> finish();

  private:
    void trim();
    bool reverse_;
    bool by_time_;
    std::optional<std::int64_t> lines_;
    std::vector<ListedKey> kept_;
};

}  // namespace vigilor::cli
