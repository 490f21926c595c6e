// vigilor-report info: what the console's detail views show of the newest entry a query
// chooses (or of the entries --entries names), as text or JSON.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/entry_info.h"
#include "cli/entry_list.h"

namespace vigilor::cli {

namespace {

// Shows entries in full detail, in two steps. First the keys of the entries are gathered, either
// from the index list of --entries or from the query options, which exclude each other. Then each
// key is read again at its offset with all its texts and written at once as text or as a JSON
// object, so only the keys are held for the whole set. Both ways of choosing give the same kind of
// key, so the second step does not care which was used.
const std::vector<std::string> info_formats = {"text", "json"};

struct InfoSettings {
    EntryQuery query;
    std::string entries;
    std::string format = "text";
    std::string output = "-";
};

// The keys of the entries --entries names, in file order, from a walk of the one history; a
// named entry past its end is a file error naming the first one missing.
std::optional<std::vector<ListedKey>> named_entries(const Run& run, Walk& walk,
                                                    const std::vector<EntryRange>& named,
                                                    int& status) {
    // The cursor `at` below only moves forward, so the ranges must be ascending and must not
    // overlap, whatever order they were typed in.
    const std::vector<EntryRange> ranges = merge_ranges(named);
    std::vector<ListedKey> keys;
    std::size_t at = 0;
    std::int64_t count = 0;
    // A key needs only the index, the offset and the ABEND time, so no texts are asked for.
    walk.texts = history::no_texts;
    const int read_error = walk.each([&](std::size_t, const HistoryEntry& e) {
        // This is the number of entries seen so far. It is the size of the file only if the walk
        // was not stopped early.
        count = e.index + 1;
        while (at < ranges.size() && ranges[at].last < e.index) ++at;
        // With 0,3,5-9, entry 4 moves the cursor on to 5-9 but is not taken, and entry 10 moves it
        // past the last range, which ends the walk without reading the rest.
        if (at == ranges.size()) return false;
        if (ranges[at].first <= e.index)
            keys.push_back(ListedKey{e.index, e.offset, e.record.abend_time, 0});
        return true;
    });
    if (read_error) {
        status = run.file_error(walk.failed, read_error_text(read_error));
        return std::nullopt;
    }
    // A cursor still on a range does not alone mean a missing entry. With 5-9 and 10 entries the
    // walk ends on entry 9, the cursor stays on that range, and 9 >= 10 is false, so nothing is
    // missing.
    if (at < ranges.size() && ranges.back().last >= count) {
        const auto missing = std::find_if(ranges.begin(), ranges.end(),
                                          [count](const auto& r) { return r.last >= count; });
        // The larger of the two is the first index not there: for 5-9 in a file of 8 entries it is
        // 8, for 12-14 it is 12.
        status = run.file_error(walk.sources.front().name,
                                "no entry " + std::to_string(std::max(missing->first, count)) +
                                    " (the file holds " + std::to_string(count) + ")");
        return std::nullopt;
    }
    return keys;
}

int run_info(Run& run, const InfoSettings& s) {
    int status = exit_success;
    std::optional<std::vector<EntryRange>> named;
    if (!s.entries.empty()) {
        if (auto option = first_query_option(s.query, true); !option.empty())
            return run.usage("--entries cannot be used with " + option);
        // An index counts within one file, and named_entries reports against the first source
        // only.
        if (run.common.histories.size() + run.common.fleet.size() > 1)
            return run.usage("--entries takes one history file, as report does");
        named = parse_entry_list(s.entries);
        if (!named)
            return run.usage("--entries: \"" + s.entries +
                             "\" is not a list of entry indexes like 0,3,5-9");
    }
    if (refuse_format_word(run, s.output, info_formats, status)) return status;
    if (!compile_grep(run, s.query.selection, status)) return status;
    auto walk = start_walk(run, s.query.selection.period, s.output, status);
    if (!walk) return status;
    // Without -n the lines are -1 and one entry is asked for. An explicit 0 is passed on as 0,
    // with the last argument true.
    auto keys =
        named ? named_entries(run, *walk, *named, status)
              : choose_matching_entries(run, *walk, s.query, s.query.lines >= 0 ? s.query.lines : 1,
                                        status, s.query.lines == 0);
    if (!keys) return status;
    // Set only after the keys are chosen, because named_entries leaves the walk asking for no
    // texts.
    walk->texts = history::all_texts;
    const bool json = s.format == "json";
    InfoJsonWriter writer(walk->sources.size() > 1);
    std::ostream& out = walk->output->stream();
    std::string text;
    EntryDetails details;
    int read_error = 0;
    // A failed output stream ends the loop, so no further entries are read for it.
    for (std::size_t i = 0; i < keys->size() && out; ++i) {
        const ListedKey& key = (*keys)[i];
        read_error =
            walk->entry_at(key.file, key.offset, key.index, details.entry, &details.screen_names);
        if (read_error) break;
        text.clear();
        const std::string& file = walk->sources[key.file].name;
        if (json) {
            writer.object(text, details, file);
        } else {
            // The blank line goes before each entry but the first, so none trails the last one.
            if (i > 0) text += '\n';
            append_info_text(text, details, file);
        }
        out << text;
    }
    // The JSON is ended only when every read succeeded. After a read error the status comes from
    // finish_walk.
    if (json && !read_error) {
        text.clear();
        writer.end(text);
        out << text;
    }
    return finish_walk(run, *walk, read_error);
}

}  // namespace

Command add_info_command(CLI::App& app) {
    auto s = std::make_shared<InfoSettings>();
    auto* info = app.add_subcommand(
        "info", "what the detail views show of the newest entry the options choose");
    add_dates(*info, s->query.selection.period);
    add_query_options(*info, s->query);
    add_lines_option(*info, s->query.lines,
                     "the N newest matching entries instead of the newest one (10 if N is left "
                     "out), in the order list -n shows them, a blank line between them");
    info->add_option("--entries", s->entries,
                     "the entries of these indexes from 0, like 0,3,5-9, instead of a query "
                     "(one history file)")
        ->type_name("LIST");
    info->add_option("--format", s->format, "output format")
        ->check(CLI::IsMember(info_formats))
        ->capture_default_str();
    add_output(*info, s->output);
    return Command{info, false, [s](Run& run) { return run_info(run, *s); }};
}

}  // namespace vigilor::cli
