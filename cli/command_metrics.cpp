// vigilor-report metrics: the Prometheus text format of the history's figures.
#include <memory>
#include <ostream>

#include "cli/command.h"
#include "cli/metrics.h"
#include "cli/site_costs.h"

namespace vigilor::cli {

namespace {

// Prints the figures of the histories in the Prometheus text format. One tally is made per source
// before the walk, each entry goes to the tally of its file, and the text is formatted from all
// tallies at the end. The cost is optional and is settled before any history is opened.
struct MetricsSettings {
    DateOptions period;  // --since only
    std::string output = "-";
    std::string site;  // with it, the cost counter when its files are there
};

// Taken by value, so the default window can be filled in without changing the shared settings.
int run_metrics(Run& run, MetricsSettings s) {
    // This also guarantees a start for the tallies, which read the `since` of the walk without
    // testing it.
    if (s.period.since.empty()) s.period.since = "-30d";
    int status = exit_success;
    // Site files that are not there leave the counter out; a damaged one stops the run.
    std::optional<SiteCosts> costs;
    if (!s.site.empty()) {
        SiteCostsFault fault;
        costs = read_site_costs(s.site, fault);
        // Only a fault marked as missing lets the run go on, with a warning on the error stream.
        if (!costs && !fault.missing) return run.file_error(fault.path, fault.reason);
        if (!costs)
            run.err << "vigilor-report: " << fault.path << ": " << fault.reason
                    << "; vigilor_downtime_cost_total is left out\n";
    }
    auto walk = start_walk(run, s.period, s.output, status);
    if (!walk) return status;
    std::vector<MetricsTally> tallies;
    // The tallies stand in the order of the sources, so the file number the walk gives is also the
    // index of the tally.
    for (const auto& source : walk->sources) {
        tallies.emplace_back(source.name, *walk->dates.since, walk->dates.now);
        if (costs) tallies.back().price(*costs);
    }
    int read_error = walk->each([&](std::size_t file, const HistoryEntry& e) {
        tallies[file].add(e);
        return true;
    });
    // Written only after the whole walk succeeded, so figures from a half-read history are not put
    // out.
    if (!read_error) walk->output->stream() << format_metrics(tallies);
    return finish_walk(run, *walk, read_error);
}

}  // namespace

Command add_metrics_command(CLI::App& app) {
    auto s = std::make_shared<MetricsSettings>();
    auto* metrics = app.add_subcommand(
        "metrics", "Prometheus text format for node_exporter's textfile collector or a scraper");
    metrics
        ->add_option("-S,--since", s->period.since,
                     "start of the window of the availability, MTTR and MTBF gauges (default -30d)")
        ->type_name("DATE");
    metrics
        ->add_option("--site", s->site,
                     "the directory of VIGILOR.CFG and VIGILOR.CST: with both there, the counter "
                     "vigilor_downtime_cost_total")
        ->type_name("DIR");
    add_output(*metrics, s->output);
    return Command{metrics, false, [s](Run& run) { return run_metrics(run, *s); }};
}

}  // namespace vigilor::cli
