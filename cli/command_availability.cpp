// vigilor-report availability: availability, MTTR and MTBF per server and in total.
#include <memory>
#include <ostream>

#include "cli/availability.h"
#include "cli/availability_output.h"
#include "cli/command.h"
#include "cli/list_query.h"
#include "cli/periods.h"
#include "siteconfig/site_config.h"

namespace vigilor::cli {

namespace {

struct AvailabilitySettings {
    DateOptions period;
    std::string by;   // month, week or day: availability per period
    double slo = -1;  // percent; below 0: no target
    bool business_hours = false;
    std::string site = ".";  // where VIGILOR.CFG is read for the business hours
    std::string format = "text";
    std::string output = "-";
};

// The figures of the walk: one report, or one per period.
std::vector<AvailabilityReport> figures(const AvailabilitySettings& s, Walk& walk,
                                        const siteconfig::SiteConfig& site, int& read_error) {
    const Dates& d = walk.dates;
    // With several files each server is one server of one file, and says which.
    const bool several = walk.sources.size() > 1;
    std::vector<AvailabilityReport> reports;
    if (s.by.empty() && !s.business_hours) {
        AvailabilityTally tally(d.since, d.until, d.now);
        read_error = walk.each([&](std::size_t file, const HistoryEntry& e) {
            tally.add(e, several ? walk.sources[file].name : std::string());
            return true;
        });
        reports.push_back(tally.finish());
        return reports;
    }
    // The periods and business hours start at the first ABEND when --since is not given, which
    // only the end of the walk knows: what the figures read of each entry is kept.
    std::vector<ListedEntry> kept;
    read_error = walk.each([&](std::size_t file, const HistoryEntry& e) {
        ListedEntry slim;
        slim.file = file;
        slim.entry.index = e.index;
        slim.entry.record.server_name = e.record.server_name;
        slim.entry.record.abend_time = e.record.abend_time;
        slim.entry.record.restore_time = e.record.restore_time;
        kept.push_back(std::move(slim));
        return true;
    });
    std::vector<std::string> names;
    if (several)
        for (const auto& source : walk.sources) names.push_back(source.name);
    return availability_by_period(kept, names, d.since, d.until, d.now, period_unit_of(s.by),
                                  s.business_hours ? &site : nullptr);
}

int run_availability(Run& run, const AvailabilitySettings& s) {
    int status = exit_success;
    AvailabilityStyle style;
    if (s.slo >= 0) style.slo_percent = s.slo;
    style.business_hours = s.business_hours;
    siteconfig::SiteConfig site;
    if (s.business_hours) {
        auto config = std::filesystem::path(s.site.empty() ? "." : s.site) /
                      siteconfig::site_config_file_name;
        if (auto read = siteconfig::read_site_config(config, site); !read)
            return run.file_error(config.string(), read_error_text(read.error));
    }
    auto walk = start_walk(run, s.period, s.output, status);
    if (!walk) return status;
    int read_error = 0;
    const std::vector<AvailabilityReport> reports = figures(s, *walk, site, read_error);
    if (!read_error) {
        std::ostream& out = walk->output->stream();
        if (s.by.empty())
            out << format_availability(reports.front(), format_of(s.format), style);
        else
            out << format_availability_periods(reports, s.by.c_str(), format_of(s.format), style);
    }
    int done = finish_walk(run, *walk, read_error);
    if (done != exit_success || !style.slo_percent) return done;
    for (const auto& r : reports) {
        if (meets_slo(r.total.availability, *style.slo_percent) == false) return exit_slo_missed;
        for (const auto& f : r.servers)
            if (meets_slo(f.availability, *style.slo_percent) == false) return exit_slo_missed;
    }
    return exit_success;
}

}  // namespace

Command add_availability_command(CLI::App& app) {
    auto s = std::make_shared<AvailabilitySettings>();
    auto* availability =
        app.add_subcommand("availability", "availability, MTTR and MTBF per server and in total");
    add_dates(*availability, s->period);
    availability->add_option("--format", s->format, "output format")
        ->check(CLI::IsMember({"text", "csv", "json"}))
        ->capture_default_str();
    availability
        ->add_option("--by", s->by,
                     "one block per month, week (from Monday) or day, cut at local midnight")
        ->type_name("UNIT")
        ->check(CLI::IsMember({"month", "week", "day"}));
    availability
        ->add_option("--slo", s->slo,
                     "target availability in percent: each figure met or missed, exit status 3 "
                     "when any missed")
        ->type_name("PERCENT")
        ->check(CLI::Range(0.0, 100.0));
    availability->add_flag(
        "--business-hours", s->business_hours,
        "availability within the peak business hours and days of VIGILOR.CFG only");
    availability
        ->add_option("--site", s->site, "the directory of VIGILOR.CFG (default: the current one)")
        ->type_name("DIR")
        ->capture_default_str();
    add_output(*availability, s->output);
    return Command{availability, false, [s](Run& run) { return run_availability(run, *s); }};
}

}  // namespace vigilor::cli
