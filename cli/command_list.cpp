// vigilor-report list: one row per ABEND.
#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command.h"
#include "cli/entry_list.h"
#include "cli/list_follow.h"
#include "cli/list_query.h"
#include "history/fault_signature.h"

namespace vigilor::cli {

namespace {

// Lists matching ABENDs one per row, or only counts them, and with --follow hands over to a run
// that keeps printing new ones. A plain list goes one of three ways: rows written as the files are
// walked, rows merged by time from several files, or keys collected first and their entries read
// again in the final order. The matcher and the optional signature ids decide together which
// entries count, and the same test serves all three. What the walk decodes must be set before it
// starts and must cover the matcher, the signatures and the row format.
struct ListSettings {
    EntrySelection selection;
    bool reverse = false;
    std::int64_t lines = -1;          // -1: every matching entry
    std::vector<std::string> groups;  // --group: signature ids or their first digits
    RowOptions rows;
    bool follow = false;
};

// What --follow cannot go with: an order or a count that needs the end, one JSON array, an
// output file that is replaced only when the run ends.
std::optional<std::string> follow_conflict(const ListSettings& s) {
    if (s.reverse) return "-r/--reverse cannot be used with --follow";
    if (s.rows.count) return "--count cannot be used with --follow";
    if (s.rows.format == "json") return "--format json cannot be used with --follow (use jsonl)";
    if (s.rows.output != "-")
        return "--output cannot be used with --follow (it writes to standard output)";
    return std::nullopt;
}

int run_follow(Run& run, const ListSettings& s) {
    // Tested before the walk is started, so a refused combination opens no history.
    if (auto conflict = follow_conflict(s)) return run.usage(*conflict);
    int status = exit_success;
    auto walk = start_walk(run, s.selection.period, s.rows.output, status);
    if (!walk) return status;
    // The bounds are known only once start_walk has read the dates. An end equal to the present
    // moment is still accepted.
    if (walk->dates.until && *walk->dates.until < walk->dates.now)
        return run.usage("--until lies in the past: --follow would print nothing new");
    FollowOptions options;
    options.query = query_of(s.selection, walk->dates);
    // Following starts from 10 entries when -n is not given, where a plain list would show them
    // all. An explicit 0 stays 0.
    options.query.lines = s.lines >= 0 ? s.lines : 10;
    if (!s.groups.empty()) {
        // The ids are settled once, before following begins, and the set does not change while new
        // entries arrive.
        auto groups = resolve_groups(run, s.groups, *walk, ListMatcher(options.query), status);
        if (!groups) return status;
        options.texts = history::signature_texts;
        // The ids are moved into the function itself, since `groups` ends with this block while
        // the options are used after it.
        options.selects = [ids = std::move(*groups)](const HistoryEntry& e) {
            return std::find(ids.begin(), ids.end(), history::signature_id(e.record)) != ids.end();
        };
    }
    options.format = format_of(s.rows.format);
    options.layout.legend = !s.rows.no_legend;
    // Unlike in a plain list, a given directory of histories names the file in the rows even when
    // there is one source.
    options.layout.with_file = walk->sources.size() > 1 || !run.common.histories_dir.empty();
    for (const auto& source : walk->sources)
        options.layout.file_width = std::max(options.layout.file_width, source.name.size());
    return follow_list(run, *walk, options);
}

int run_list(Run& run, const ListSettings& s) {
    if (s.follow) return run_follow(run, s);
    int status = exit_success;
    if (refuse_format_word(run, s.rows.output, row_formats, status)) return status;
    if (!compile_grep(run, s.selection, status)) return status;
    auto walk = start_walk(run, s.selection.period, s.rows.output, status);
    if (!walk) return status;
    ListQuery query = query_of(s.selection, walk->dates);
    query.reverse = s.reverse;
    // Left unset, the limit is absent and every matching entry is shown.
    if (s.lines >= 0) query.lines = s.lines;
    const ListMatcher matcher(query);
    std::optional<std::vector<history::SignatureId>> groups;
    if (!s.groups.empty()) {
        groups = resolve_groups(run, s.groups, *walk, matcher, status);
        if (!groups) return status;
    }
    // The query is asked first, so the signature is worked out only for entries that pass it.
    // Without --group the query alone decides.
    auto selects = [&](const HistoryEntry& e) {
        if (!matcher.matches(e)) return false;
        return !groups || std::find(groups->begin(), groups->end(),
                                    history::signature_id(e.record)) != groups->end();
    };
    const std::size_t files = walk->sources.size();
    ListLayout layout;
    layout.legend = !s.rows.no_legend;
    layout.with_file = files > 1;
    for (const auto& source : walk->sources)
        layout.file_width = std::max(layout.file_width, source.name.size());

    std::ostream& out = walk->output->stream();
    ListWriter writer(out, format_of(s.rows.format), layout);
    const bool as_walked = ListSelection::streams(query, files);
    ListSelection selection(query, files);
    std::int64_t matched = 0;
    // The union of what the three readers need. A count writes no rows, so it leaves out the texts
    // of the format.
    walk->texts =
        matcher.texts() | (groups ? history::signature_texts : history::no_texts) |
        (s.rows.count ? history::no_texts : ListWriter::texts_of(format_of(s.rows.format)));
    // A count of every entry reads nothing of the records.
    if (s.rows.count && !groups && matcher.takes_every_entry()) walk->texts = bytes_only;
    if (!s.rows.count) writer.begin();
    // Several files in no other order than by time are merged as they are read.
    const bool merged = !s.rows.count && !as_walked && files > 1 && !query.reverse && !query.lines;
    // Returning true asks for the next entry. A count and a collected list always go to the end,
    // while written rows stop as soon as the output fails.
    const auto visit = [&](std::size_t file, const HistoryEntry& e) {
        if (!selects(e)) return true;
        ++matched;
        if (s.rows.count) return true;
        if (!as_walked && !merged) {
            selection.add(file, e);
            return true;
        }
        writer.row(e, walk->sources[file].name);
        return static_cast<bool>(out);
    };
    int read_error = merged ? walk->each_by_time(visit) : walk->each(visit);
    if (!read_error) {
        if (s.rows.count) {
            // The limit caps the number printed, not the walk: 37 matches give 10 with -n 10, and
            // 37 with -n 50.
            out << (query.lines ? std::min(matched, *query.lines) : matched) << "\n";
        } else {
            HistoryEntry e;
            // Only the collecting way has added keys to the selection. The other two have already
            // written their rows in `visit`.
            for (const ListedKey& key : selection.finish()) {
                read_error = walk->entry_at(key.file, key.offset, key.index, e);
                if (read_error) break;
                writer.row(e, walk->sources[key.file].name);
            }
            // The closing part follows only a complete list, after the last row on any of the
            // three ways.
            if (!read_error) writer.end();
        }
    }
    return finish_walk(run, *walk, read_error);
}

}  // namespace

Command add_list_command(CLI::App& app) {
    auto s = std::make_shared<ListSettings>();
    auto* list = app.add_subcommand("list", "one row per ABEND");
    add_dates(*list, s->selection.period);
    add_server_option(*list, s->selection);
    list->add_flag("-r,--reverse", s->reverse, "newest first");
    add_lines_option(*list, s->lines,
                     "only the N newest matching entries (10 if N is left out), shown in the "
                     "chosen order");
    add_grep_option(*list, s->selection);
    add_group_option(*list, s->groups);
    add_row_options(*list, s->rows, "only the number of matching entries");
    list->add_flag("-f,--follow", s->follow,
                   "the last 10 matching entries (or -n N), then each new one as it is "
                   "appended, until interrupted");
    return Command{list, false, [s](Run& run) { return run_list(run, *s); }};
}

}  // namespace vigilor::cli
