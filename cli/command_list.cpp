// vigilor-report list: one row per ABEND.
#include <algorithm>
#include <memory>
#include <ostream>

#include "cli/command.h"
#include "cli/entry_list.h"
#include "cli/list_query.h"

namespace vigilor::cli {

namespace {

struct ListSettings {
    DateOptions period;
    std::vector<std::string> servers;
    std::string grep;
    bool reverse = false;
    std::int64_t lines = -1;  // -1: every matching entry
    bool no_legend = false;
    bool count = false;
    std::string format = "text";
    std::string output = "-";
};

int run_list(Run& run, const ListSettings& s) {
    int status = exit_success;
    auto walk = start_walk(run, s.period, s.output, status);
    if (!walk) return status;
    ListQuery query;
    query.since = walk->dates.since;
    query.until = walk->dates.until;
    query.servers = s.servers;
    query.grep = s.grep;
    query.reverse = s.reverse;
    if (s.lines >= 0) query.lines = s.lines;
    const ListMatcher matcher(query);
    const std::size_t files = walk->sources.size();
    ListLayout layout;
    layout.legend = !s.no_legend;
    layout.with_file = files > 1;
    for (const auto& source : walk->sources)
        layout.file_width = std::max(layout.file_width, source.name.size());

    std::ostream& out = walk->output->stream();
    ListWriter writer(out, format_of(s.format), layout);
    const bool as_walked = ListSelection::streams(query, files);
    ListSelection selection(query, files);
    std::int64_t matched = 0;
    walk->texts = matcher.texts() | (s.count ? history::no_texts : ListWriter::texts);
    if (!s.count) writer.begin();
    int read_error = walk->each([&](std::size_t file, const HistoryEntry& e) {
        if (!matcher.matches(e)) return true;
        ++matched;
        if (s.count) return true;
        if (!as_walked) {
            selection.add(file, e);
            return true;
        }
        writer.row(e, walk->sources[file].name);
        return static_cast<bool>(out);
    });
    if (!read_error) {
        if (s.count) {
            out << (query.lines ? std::min(matched, *query.lines) : matched) << "\n";
        } else {
            HistoryEntry e;
            for (const ListedKey& key : selection.finish()) {
                read_error = walk->entry_at(key.file, key.offset, key.index, e);
                if (read_error) break;
                writer.row(e, walk->sources[key.file].name);
            }
            if (!read_error) writer.end();
        }
    }
    return finish_walk(run, *walk, read_error);
}

}  // namespace

Command add_list_command(CLI::App& app) {
    auto s = std::make_shared<ListSettings>();
    auto* list = app.add_subcommand("list", "one row per ABEND");
    add_dates(*list, s->period);
    list->add_option("--server", s->servers, "only the ABENDs of this server (may be repeated)")
        ->type_name("NAME")
        ->allow_extra_args(false);
    list->add_flag("-r,--reverse", s->reverse, "newest first");
    list->add_option("-n,--lines", s->lines,
                     "only the N newest matching entries, shown in the chosen order")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    list->add_option("-g,--grep", s->grep,
                     "only the entries whose server name, reason or process holds TEXT "
                     "(letter case ignored)")
        ->type_name("TEXT");
    list->add_flag("--no-legend", s->no_legend, "text and CSV without the heading line");
    list->add_flag("--count", s->count, "only the number of matching entries");
    list->add_option("--format", s->format, "output format")
        ->check(CLI::IsMember({"text", "csv", "json", "jsonl"}))
        ->capture_default_str();
    add_output(*list, s->output);
    return Command{list, false, [s](Run& run) { return run_list(run, *s); }};
}

}  // namespace vigilor::cli
