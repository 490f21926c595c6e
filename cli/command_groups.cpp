// vigilor-report groups: one row per fault signature.
#include <memory>
#include <ostream>

#include "cli/command.h"
#include "cli/group_output.h"
#include "cli/groups.h"
#include "cli/list_query.h"
#include "cli/site_costs.h"
#include "platform/locale_charset.h"

namespace vigilor::cli {

namespace {

// Runs the groups subcommand: the options fill one settings object, and the callback hands it to
// the run. Usage checks, the grep pattern and the site files of the cost come before the walk
// starts, so a fault there ends the run early. The walk then feeds every entry to one tally, told
// whether the query takes it, and the tally hands back the ordered groups. These are written as
// rows or only counted, and a read error skips that output but still goes to finish_walk for the
// exit status.
struct GroupsSettings {
    EntrySelection selection;
    std::string sort = "count";
    bool reverse = false;
    std::int64_t lines = -1;  // -1: every group
    RowOptions rows;
    bool cost = false;
    std::string site = ".";  // where VIGILOR.CFG and VIGILOR.CST are read for the cost
};

int run_groups(Run& run, const GroupsSettings& s) {
    // The check on --sort accepts the word cost whether or not --cost is given, so the pair is
    // tested here.
    if (s.sort == "cost" && !s.cost) return run.usage("--sort cost needs --cost");
    int status = exit_success;
    if (refuse_format_word(run, s.rows.output, row_formats, status)) return status;
    if (!compile_grep(run, s.selection, status)) return status;
    // The cost is never made of a missing or damaged site file.
    std::optional<SiteCosts> costs;
    if (s.cost && !(costs = read_costs(run, s.site, status))) return status;
    auto walk = start_walk(run, s.selection.period, s.rows.output, status);
    if (!walk) return status;
    const ListMatcher matcher(query_of(s.selection, walk->dates));
    GroupTally tally(walk->dates.now);
    if (costs) tally.price(*costs);
    // The tally reads the server, the signature's texts and its numbers from the bytes: the
    // record is decoded only for a query or the cost.
    const bool every = matcher.takes_every_entry() && !costs;
    walk->texts = every ? bytes_only : matcher.texts();
    int read_error = walk->each([&](std::size_t, const HistoryEntry& e) {
        // An entry the query refuses is still handed over, marked false. When `every` is true the
        // matcher is not asked, since the record was not decoded for it.
        tally.add(e, every || matcher.matches(e));
        return true;
    });
    if (!read_error) {
        const GroupOrder order = s.sort == "last"    ? GroupOrder::last
                                 : s.sort == "first" ? GroupOrder::first
                                 : s.sort == "cost"  ? GroupOrder::cost
                                                     : GroupOrder::count;
        std::optional<std::int64_t> lines;
        // -1 leaves the limit empty, while 0 is passed on as a limit of its own.
        if (s.lines >= 0) lines = s.lines;
        const auto groups = tally.finish(order, s.reverse, lines);
        std::ostream& out = walk->output->stream();
        // The number is that of the groups finish returned, so it is taken after the limit was
        // applied.
        if (s.rows.count)
            out << groups.size() << "\n";
        else
            write_groups(out, groups, tally.server_names(), format_of(s.rows.format),
                         GroupLayout{!s.rows.no_legend, costs ? &tally.totals() : nullptr,
                                     platform::environment_takes_utf8()});
    }
    return finish_walk(run, *walk, read_error);
}

}  // namespace

Command add_groups_command(CLI::App& app) {
    // The options write into this object when the command line is parsed, after this function has
    // returned. The callback's copy of the pointer keeps it alive until the run.
    auto s = std::make_shared<GroupsSettings>();
    auto* groups = app.add_subcommand(
        "groups", "one row per fault signature: how often, where and when it struck");
    add_dates(*groups, s->selection.period);
    add_server_option(*groups, s->selection);
    add_grep_option(*groups, s->selection);
    groups
        ->add_option("--sort", s->sort,
                     "count: most entries first; last: latest last seen first; first: latest "
                     "first seen first; cost: highest actual cost first (with --cost)")
        ->check(CLI::IsMember({"count", "last", "first", "cost"}))
        ->capture_default_str();
    groups->add_flag("-r,--reverse", s->reverse, "the chosen order reversed");
    add_lines_option(*groups, s->lines,
                     "only the first N groups in the chosen order (10 if N is left out)");
    add_row_options(*groups, s->rows, "only the number of groups");
    add_cost_options(*groups, s->cost, s->site,
                     "per group the peak and non-peak entries and the downtime cost (actual, "
                     "estimated without Vigilor, savings) as report prices it, and the totals");
    return Command{groups, false, [s](Run& run) { return run_groups(run, *s); }};
}

}  // namespace vigilor::cli
