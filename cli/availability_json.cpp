/*
 * Writes availability reports as JSON text laid out as nlohmann's dump(2) would, appending to a
 * string instead of building the whole object. availability_json gives one complete report. A
 * report by periods comes in pieces to be joined in order: the head, one
 * append_availability_json_period for each period, then the tail. append_json_report writes the
 * report object in both cases.
 */
#include "cli/availability_json.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "cli/availability_target.h"
#include "cli/calendar.h"
#include "cli/json_members.h"
#include "cli/site_costs.h"

namespace vigilor::cli {

namespace {

using nlohmann::ordered_json;

// The members of a server's or the total's figures, laid out as the library's dump(2) lays out
// the object at `m`'s indent.
void append_json_figures(JsonMembers& m, const AvailabilityFigures& f, bool with_server,
                         const AvailabilityStyle& style) {
    if (with_server && !f.file.empty()) m.text("file", f.file);
    // The server name is held in CP437, so it is not written with text() as the file is. The total
    // has no name and leaves the member out.
    if (with_server) append_json_cp437(m.name("server"), f.server);
    m.number("abends", f.abends);
    m.number("downtime_seconds", f.downtime_seconds);
    m.number("downtime_in_period_seconds", f.downtime_in_period_seconds);
    append_json_number(m.name("availability"), f.availability);
    append_json_number(m.name("mttr_seconds"), f.mttr_seconds);
    if (style.business_hours) {
        // The downtime within the business hours availability is computed from, and its mean.
        m.number("business_downtime_seconds", f.downtime_in_period_seconds);
        append_json_number(m.name("business_mttr_seconds"), f.business_mttr_seconds);
    }
    append_json_number(m.name("mtbf_seconds"), f.mtbf_seconds);
    append_json_number(m.name("abends_per_month"), f.abends_per_month);
    if (style.slo_percent) {
        // No word from slo_word becomes null, so the member is there whenever a target was given.
        if (const char* word = slo_word(f.availability, *style.slo_percent))
            m.plain("slo", word);
        else
            m.null("slo");
    }
    if (!style.cost) return;
    // A cost asked for but not computed, as without a period, is null; a cost not asked for leaves
    // the member out.
    if (!f.cost) {
        m.null("cost");
        return;
    }
    std::string& out = m.name("cost");
    const std::string inner = std::string(m.indent) + "  ";
    out += "{\n";
    JsonMembers cost{out, ",\n", inner, ": "};
    append_json_number(cost.name("actual"), two_decimals(f.cost->actual()));
    append_json_number(cost.name("estimated"), two_decimals(f.cost->estimated()));
    append_json_number(cost.name("savings"), two_decimals(f.cost->savings()));
    out += '\n';
    out += m.indent;
    out += '}';
}

// One report's object, its braces at `indent` (the members two further), as the library's
// dump(2) writes it; with `targets` the target's members close it.
void append_json_report(std::string& out, const AvailabilityReport& report,
                        const AvailabilityStyle& style, std::string_view indent,
                        platform::LocalDays& days, bool targets) {
    // Each level is two spaces deeper. A whole report has its brace at 0, its members at 2, a
    // server's brace at 4 and the server's members at 6; for a period, which starts at 4, these
    // are 4, 6, 8 and 10.
    const std::string members = std::string(indent) + "  ", nested = members + "  ",
                      nested_members = nested + "  ";
    out += "{\n";
    JsonMembers m{out, ",\n", members, ": "};
    if (report.period) {
        // One buffer serves both times, so the first text is written out before the second call
        // reuses it.
        Iso8601Buffer buf;
        m.plain("since", iso8601_local(report.period->since, buf, days));
        m.number("since_seconds", report.period->since);
        m.plain("until", iso8601_local(report.period->until, buf, days));
        m.number("until_seconds", report.period->until);
        m.number("period_seconds", report.period->length());
    } else {
        // In the order the library's chained assignment of null made them, the last first.
        for (const char* key :
             {"period_seconds", "until_seconds", "until", "since_seconds", "since"})
            m.null(key);
    }
    if (style.business_hours) {
        if (report.counted_seconds)
            m.number("business_hours_seconds", *report.counted_seconds);
        else
            m.null("business_hours_seconds");
    }
    std::string& servers = m.name("servers");
    // dump(2) writes an empty array as [] on one line, so it needs a case of its own.
    if (report.servers.empty()) {
        servers += "[]";
    } else {
        servers += "[\n";
        for (std::size_t i = 0; i < report.servers.size(); ++i) {
            if (i) servers += ",\n";
            servers += nested;
            servers += "{\n";
            JsonMembers server{servers, ",\n", nested_members, ": "};
            append_json_figures(server, report.servers[i], true, style);
            servers += '\n';
            servers += nested;
            servers += '}';
        }
        servers += '\n';
        servers += members;
        servers += ']';
    }
    std::string& total = m.name("total");
    total += "{\n";
    JsonMembers figures{total, ",\n", nested, ": "};
    append_json_figures(figures, report.total, false, style);
    figures.number("server_count", static_cast<std::int64_t>(report.servers.size()));
    total += '\n';
    total += members;
    total += '}';
    // A period leaves these out, as availability_json_head has already given them once for all
    // periods.
    if (targets && style.slo_percent) append_json_number(m.name("slo_percent"), style.slo_percent);
    if (targets && style.business_hours) m.boolean("business_hours", true);
    out += '\n';
    out += indent;
    out += '}';
}

}  // namespace

std::string availability_json(const AvailabilityReport& report, const AvailabilityStyle& style) {
    std::string out;
    platform::LocalDays days;
    append_json_report(out, report, style, "", days, true);
    out += '\n';
    return out;
}

std::string availability_json_head(const char* unit, const AvailabilityStyle& style) {
    // The object's dump with an empty array of periods, cut before the array's end.
    ordered_json j;
    j["by"] = unit;
    if (style.slo_percent) j["slo_percent"] = *style.slo_percent;
    if (style.business_hours) j["business_hours"] = true;
    j["periods"] = ordered_json::array();
    std::string head = j.dump(2);
    // periods is the last member and its array is empty, so the last [ in the dump is the one that
    // opens it. Everything after that bracket is cut off and comes back with the tail.
    head.resize(head.rfind('[') + 1);
    return head;
}

// Writes the separator in front of the object, so first must be true for the first period and
// false for the rest. The caller passes days in and can keep one for all periods.
void append_availability_json_period(std::string& out, const AvailabilityReport& report,
                                     const AvailabilityStyle& style, platform::LocalDays& days,
                                     bool first) {
    // The period's object indented as it stands in the array of the whole dump.
    out += first ? "\n    " : ",\n    ";
    append_json_report(out, report, style, "    ", days, false);
}

// count is the number of periods appended. With none, the closing bracket directly follows the
// head's opening one, giving []; otherwise it goes on a line of its own.
const char* availability_json_tail(std::size_t count) {
    return count == 0 ? "]\n}\n" : "\n  ]\n}\n";
}

}  // namespace vigilor::cli
