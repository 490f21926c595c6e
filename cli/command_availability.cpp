// vigilor-report availability: availability, MTTR and MTBF per server and in total.
#include <memory>
#include <ostream>

#include "cli/availability.h"
#include "cli/availability_output.h"
#include "cli/calendar.h"
#include "cli/command.h"
#include "cli/list_query.h"
#include "cli/periods.h"
#include "cli/site_costs.h"
#include "siteconfig/site_config.h"

namespace vigilor::cli {

namespace {

const std::vector<std::string> availability_formats = {"text", "csv", "json"};

struct AvailabilitySettings {
    DateOptions period;
    std::string by;   // month, week or day: availability per period
    std::string slo;  // percent, as typed
    bool slo_given = false;
    bool business_hours = false;
    bool cost = false;
    std::string site = ".";  // where VIGILOR.CFG is read for the business hours
    std::string format = "text";
    std::string output = "-";
};

// Writes the figures of the walk, one report or one per period, each as it is made; whether a
// figure missed the target (or had no value) goes to `missed`. 0 or the errno of a failed read.
int write_figures(const AvailabilitySettings& s, Walk& walk, const siteconfig::SiteConfig& site,
                  const AvailabilityStyle& style, const std::optional<SiteCosts>& costs,
                  bool& missed) {
    const Dates& d = walk.dates;
    // With several files each server is one server of one file, and says which.
    const bool several = walk.sources.size() > 1;
    // The figures read the two times and the server name (from the record's bytes); priced, the
    // cost reads the numbers and the name too.
    walk.texts = costs ? history::server_name_text : history::times_only;
    std::ostream& out = walk.output->stream();
    const OutputFormat format = format_of(s.format);
    const auto verdict = [&](const AvailabilityReport& r) {
        missed = missed || (style.slo_percent && misses_target(r, *style.slo_percent));
    };
    // The file a figure belongs to, named only when there are several (both arms references,
    // so that no name is copied per entry).
    static const std::string no_file;
    if (s.by.empty() && !s.business_hours) {
        AvailabilityTally tally(d.since, d.until, d.now);
        if (costs) tally.price(*costs);
        int read_error = walk.each([&](std::size_t file, const HistoryEntry& e) {
            tally.add(e, several ? walk.sources[file].name : no_file);
            return true;
        });
        if (read_error) return read_error;
        const AvailabilityReport report = tally.finish();
        out << format_availability(report, format, style);
        verdict(report);
        return 0;
    }
    // The periods and business hours start at the first ABEND when --since is not given,
    // which only the end of the walk knows: the walk gathers counts and outages per server.
    const PeriodBounds bounds{d.since, d.until, d.now, d.since_cut, d.until_cut};
    const std::optional<PeriodUnit> unit = s.by.empty() ? std::nullopt : period_unit_of(s.by);
    PeriodTally tally(bounds, unit, s.business_hours ? &site : nullptr);
    int read_error = walk.each([&](std::size_t file, const HistoryEntry& e) {
        tally.add(e, several ? walk.sources[file].name : no_file);
        return true;
    });
    if (read_error) return read_error;
    if (!unit) {
        tally.finish([&](const AvailabilityReport& report) {
            out << format_availability(report, format, style);
            verdict(report);
            return static_cast<bool>(out);
        });
        return 0;
    }
    // Each period is written as it is made and forgotten.
    AvailabilityPeriodWriter writer(out, s.by.c_str(), format, style);
    tally.finish([&](const AvailabilityReport& report) {
        writer.period(report);
        return static_cast<bool>(out);
    });
    writer.end();
    missed = missed || writer.missed();
    return 0;
}

int run_availability(Run& run, const AvailabilitySettings& s) {
    int status = exit_success;
    AvailabilityStyle style;
    if (s.slo_given) {
        std::string reason;
        style.slo_percent = parse_slo_percent(s.slo, reason);
        if (!style.slo_percent) return run.usage("--slo: \"" + s.slo + "\" is " + reason);
    }
    style.business_hours = s.business_hours;
    style.cost = s.cost;
    if (s.cost && (!s.by.empty() || s.business_hours))
        return run.usage(
            "--cost prices the whole period: it cannot be used with --by or "
            "--business-hours");
    if (refuse_format_word(run, s.output, availability_formats, status)) return status;
    // Usage errors first: a date in none of the forms wins over a missing site file.
    auto dates = read_dates(run, s.period, status);
    if (!dates) return status;
    // The clock as the end of the period lies in the 32-bit range too.
    if (!dates->until && clamp_to_abend_times(dates->now) != dates->now)
        dates->until = clamp_to_abend_times(dates->now), dates->until_cut = true;
    siteconfig::SiteConfig site;
    if (s.business_hours) {
        auto config = std::filesystem::path(s.site.empty() ? "." : s.site) /
                      siteconfig::site_config_file_name;
        std::size_t length = 0;
        if (auto read = siteconfig::read_site_config(config, site, &length); !read)
            return run.file_error(config.string(), read_error_text(read.error));
        if (auto fault = business_hours_fault(site, length); !fault.empty())
            return run.file_error(config.string(), fault);
    }
    // The cost is never made of a missing or damaged site file.
    std::optional<SiteCosts> costs;
    if (s.cost && !(costs = read_costs(run, s.site, status))) return status;
    auto walk = start_walk(run, s.period, s.output, status, dates);
    if (!walk) return status;
    bool missed = false;
    int read_error = write_figures(s, *walk, site, style, costs, missed);
    int done = finish_walk(run, *walk, read_error);
    if (done != exit_success) return done;
    // A figure without a value has not met the target: a check that cannot be made is no pass.
    return missed ? exit_slo_missed : exit_success;
}

}  // namespace

Command add_availability_command(CLI::App& app) {
    auto s = std::make_shared<AvailabilitySettings>();
    auto* availability =
        app.add_subcommand("availability", "availability, MTTR and MTBF per server and in total");
    add_dates(*availability, s->period);
    availability->add_option("--format", s->format, "output format")
        ->check(CLI::IsMember(availability_formats))
        ->capture_default_str();
    availability
        ->add_option("--by", s->by,
                     "one block per month, week (from Monday) or day, cut at local midnight")
        ->type_name("UNIT")
        ->check(CLI::IsMember({"month", "week", "day"}));
    availability
        ->add_option("--slo", s->slo,
                     "target availability in percent, above 0 and at most 100: each figure met "
                     "or missed, exit status 3 when any missed or has no value")
        ->type_name("PERCENT");
    availability->add_flag(
        "--business-hours", s->business_hours,
        "availability within the peak business hours and days of VIGILOR.CFG only");
    add_cost_options(*availability, s->cost, s->site,
                     "the downtime cost of the counted ABENDs per server and in total, priced "
                     "with VIGILOR.CFG and VIGILOR.CST as report prices it");
    add_output(*availability, s->output);
    return Command{availability, false, [s, availability](Run& run) {
                       s->slo_given = availability->count("--slo") > 0;
                       return run_availability(run, *s);
                   }};
}

}  // namespace vigilor::cli
