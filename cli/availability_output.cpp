/*
 * Lays out the figures of an availability report as an aligned text table or as CSV rows, and
 * leaves JSON to the functions of availability_json.h. format_availability returns one report as a
 * string; AvailabilityPeriodWriter writes a run of reports to a stream, one period at a time, and
 * format_availability_periods drives that writer over a string stream. Text and CSV on both routes
 * meet in append_text and append_csv_records, which write a row per server and then the total. The
 * writer needs a call of period for each report in turn and then one of end, because its count of
 * periods decides when the opening goes out.
 */
#include "cli/availability_output.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "cli/availability_json.h"
#include "cli/calendar.h"
#include "cli/csv.h"
#include "platform/cp437.h"
#include "platform/shown_text.h"

namespace vigilor::cli {

// What the text of the reports reuses from one to the next.
struct AvailabilityTextRoom {
    // name and scratch are separate strings because append_text_row clears scratch for its columns
    // while name still waits to be written at the end of the row.
    std::string heading, name, scratch;
    platform::LocalDays days;
};

namespace {

template <typename Integer>
void append_integer(std::string& out, Integer value) {
    // A 64-bit integer takes at most 20 characters, sign included, so to_chars cannot run out of
    // room here. It writes no NUL, hence the append by end pointer.
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

// Whether the figures come from several history files (each server then names its file).
bool with_files(const AvailabilityReport& report) {
    for (const auto& f : report.servers)
        if (!f.file.empty()) return true;
    return false;
}

// The order here is the order in which append_csv_row writes its fields; a column added, moved or
// made conditional in one must change the same way in the other.
std::vector<std::string> csv_heading(const AvailabilityStyle& style, bool files) {
    std::vector<std::string> fields = {"scope",
                                       "server",
                                       "abends",
                                       "downtime_seconds",
                                       "downtime_in_period_seconds",
                                       "availability",
                                       "mttr_seconds",
                                       "mtbf_seconds",
                                       "abends_per_month",
                                       "since",
                                       "until",
                                       "period_seconds"};
    if (style.business_hours)
        fields.insert(fields.end(), {"business_hours_seconds", "business_downtime_seconds",
                                     "business_mttr_seconds"});
    if (style.slo_percent) fields.push_back("slo");
    if (style.cost) fields.insert(fields.end(), {"cost_actual", "cost_estimated", "cost_savings"});
    // Placed second, so the heading starts scope,file,server, as append_csv_row writes the file
    // between the scope and the server.
    if (files) fields.insert(fields.begin() + 1, "file");
    return fields;
}

// A row laid out in a buffer on the stack and appended to the output in pieces of its size: a
// period's rows are many small fields.
class RowBuffer {
  public:
    // Holds a reference to the output, which must outlive the buffer. The last piece arrives there
    // when the destructor flushes.
    explicit RowBuffer(std::string& out) : out_(out) {}
    ~RowBuffer() { flush(); }
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;
    void put(char c) {
        // The buffer may be left exactly full by an earlier call, so room is made before the write
        // and not after it.
        if (n_ == sizeof buf_) flush();
        buf_[n_++] = c;
    }
    void put(std::string_view text) {
        if (text.empty()) return;  // its data may be null
        // With 500 bytes held, 12 are free: a text of 20 flushes first and then starts the empty
        // buffer. A text of more than 512 would not fit even then, so it goes straight to the
        // output, in order because the flush came before it.
        if (text.size() > sizeof buf_ - n_) {
            flush();
            if (text.size() > sizeof buf_) {
                out_ += text;
                return;
            }
        }
        std::memcpy(buf_ + n_, text.data(), text.size());
        n_ += text.size();
    }
    void integer(std::int64_t value) {
        // to_chars needs at most 20 characters for a 64-bit value. With 24 free it cannot fail, so
        // its error code is not looked at.
        if (sizeof buf_ - n_ < 24) flush();
        n_ = static_cast<std::size_t>(std::to_chars(buf_ + n_, buf_ + sizeof buf_, value).ptr -
                                      buf_);
    }
    void fixed(double value, int decimals) {
        if (sizeof buf_ - n_ < 48) flush();
        // The digits go directly into the buffer, and write_fixed_digits is not told how much room
        // there is, hence the 48 bytes freed above. A result of 0 sends the value through
        // append_fixed on the output string instead.
        if (const std::size_t n = write_fixed_digits(buf_ + n_, value, decimals)) {
            n_ += n;
            return;
        }
        append_fixed(flushed(), value, decimals);
    }
    // The output with everything before it, for a writer that appends to a string.
    std::string& flushed() {
        // Without this flush, text appended directly to the string would land ahead of the fields
        // still waiting in the buffer.
        flush();
        return out_;
    }

  private:
    void flush() {
        out_.append(buf_, n_);
        n_ = 0;
    }
    std::string& out_;
    char buf_[512];
    std::size_t n_ = 0;
};

// A row of figures straight into the output; `since`/`until` are the period's dates, made once
// for all its rows.
void append_csv_row(std::string& out, const AvailabilityReport& report,
                    const AvailabilityFigures& f, bool total, bool files, std::string_view since,
                    std::string_view until, const AvailabilityStyle& style) {
    // Its destructor writes the rest of the row on return, so out is complete only after this
    // function has ended.
    RowBuffer row(out);
    row.put(total ? "total" : "server");
    if (files) {
        row.put(',');
        append_csv_field(row.flushed(), f.file);
    }
    row.put(',');
    // The total belongs to no single server: its field stays empty but keeps its comma, so the row
    // begins total,, when there is no file column.
    if (!total) append_csv_cp437(row.flushed(), f.server);
    row.put(',');
    row.integer(f.abends);
    row.put(',');
    row.integer(f.downtime_seconds);
    row.put(',');
    row.integer(f.downtime_in_period_seconds);
    // The comma is written even without a value. An absent figure thus becomes an empty field,
    // distinct from a zero, and the later columns stay under their headings.
    const auto figure = [&row](const std::optional<double>& value, int decimals) {
        row.put(',');
        if (value) row.fixed(*value, decimals);
    };
    figure(f.availability, 6);
    figure(f.mttr_seconds, 1);
    figure(f.mtbf_seconds, 1);
    figure(f.abends_per_month, 4);
    const auto& p = report.period;
    row.put(',');
    row.put(since);
    row.put(',');
    row.put(until);
    row.put(',');
    if (p) row.integer(p->length());
    if (style.business_hours) {
        row.put(',');
        if (report.counted_seconds) row.integer(*report.counted_seconds);
        row.put(',');
        // The same number as in the downtime_in_period_seconds column, repeated under its business
        // hours name.
        row.integer(f.downtime_in_period_seconds);
        figure(f.business_mttr_seconds, 1);
    }
    if (style.slo_percent) {
        const char* word = slo_word(f.availability, *style.slo_percent);
        row.put(',');
        // slo_word gives null when there is no availability to judge; the field is then left
        // empty, where the text table writes n/a.
        if (word) row.put(word);
    }
    if (style.cost) {
        // Takes the member function of DowntimeCost to call, so the three amounts share one rule:
        // a comma always, and a field only where the figures carry a cost.
        const auto amount = [&](double (reports::DowntimeCost::*which)() const) {
            row.put(',');
            if (f.cost)
                append_csv_field(row.flushed(), reports::plain_amount(((*f.cost).*which)()));
        };
        amount(&reports::DowntimeCost::actual);
        amount(&reports::DowntimeCost::estimated);
        amount(&reports::DowntimeCost::savings);
    }
    row.put("\r\n");
}

void append_csv_records(std::string& out, const AvailabilityReport& report,
                        const AvailabilityStyle& style, platform::LocalDays& days) {
    // Two buffers, because both dates are views into them and must stay readable together for all
    // the rows below. Without a period the views stay empty, and so do the fields.
    Iso8601Buffer since_buf, until_buf;
    std::string_view since, until;
    if (report.period) {
        since = iso8601_local(report.period->since, since_buf, days);
        until = iso8601_local(report.period->until, until_buf, days);
    }
    const bool files = with_files(report);
    for (const auto& f : report.servers)
        append_csv_row(out, report, f, false, files, since, until, style);
    append_csv_row(out, report, report.total, true, files, since, until, style);
}

// A duration, or "-" without one, right-aligned in `width`.
void append_span_column(std::string& out, const std::optional<double>& seconds, std::size_t width,
                        std::string& scratch) {
    // Whatever the caller had in scratch is lost, so it must be written out before this call.
    scratch.clear();
    if (seconds)
        append_span(scratch, *seconds);
    else
        scratch = "-";
    append_right(out, scratch, width);
}

void append_text_row(std::string& out, const AvailabilityReport& report,
                     const AvailabilityFigures& f, std::string_view name,
                     const AvailabilityStyle& style, std::string& scratch) {
    // Business hours that the site does not have leave nothing to count availability over.
    const bool no_hours = report.counted_seconds && *report.counted_seconds == 0;
    // The name must not be a view into scratch, which is overwritten from here on.
    scratch.clear();
    append_integer(scratch, f.abends);
    append_right(out, scratch, 7);
    out += "  ";
    append_span_column(out, static_cast<double>(f.downtime_seconds), 10, scratch);
    out += "  ";
    // Within business hours: their downtime beside the whole day's, and their MTTR beside its.
    if (style.business_hours) {
        // n/a says that no business hours exist to count in; the dash from append_span_column says
        // that this one figure has no value.
        if (no_hours)
            append_right(out, "n/a", 11);
        else
            append_span_column(out, static_cast<double>(f.downtime_in_period_seconds), 11, scratch);
        out += "  ";
    }
    scratch.clear();
    // Tested before the availability, so that a report with zero counted seconds shows n/a
    // whatever the figure holds.
    if (no_hours) {
        scratch = "n/a";
    } else if (f.availability) {
        // The figure is a fraction: 0.9995 becomes 99.9500%, while the CSV keeps it as 0.999500.
        append_fixed(scratch, *f.availability * 100.0, 4);
        scratch += '%';
    } else {
        scratch = "-";
    }
    append_right(out, scratch, 12);
    out += "  ";
    append_span_column(out, f.mttr_seconds, 10, scratch);
    out += "  ";
    if (style.business_hours) {
        if (no_hours)
            append_right(out, "n/a", 10);
        else
            append_span_column(out, f.business_mttr_seconds, 10, scratch);
        out += "  ";
    }
    append_span_column(out, f.mtbf_seconds, 12, scratch);
    out += "  ";
    scratch.clear();
    if (f.abends_per_month)
        append_fixed(scratch, *f.abends_per_month, 4);
    else
        scratch = "-";
    append_right(out, scratch, 9);
    out += "  ";
    if (style.slo_percent) {
        const char* word = slo_word(f.availability, *style.slo_percent);
        append_left(out, word ? word : "n/a", 6);
        out += "  ";
    }
    // The name comes last and unpadded, so its length cannot shift a column.
    out += name;
    out += '\n';
}

// Below the figures: what the counted ABENDs cost, a row per server and the total.
std::string cost_table(const AvailabilityReport& report, const std::vector<std::string>& names) {
    std::string out =
        "Downtime cost as the report prices it: actual, estimated without Vigilor, savings\n";
    char row[160];
    std::snprintf(row, sizeof row, "%16s  %16s  %16s  ", "ACTUAL", "ESTIMATED", "SAVINGS");
    out += std::string(row) + "SERVER\n";
    const auto line = [&](const AvailabilityFigures& f, const std::string& name) {
        const auto money = [&](double (reports::DowntimeCost::*figure)() const) {
            return f.cost ? reports::money_text(((*f.cost).*figure)()) : std::string("-");
        };
        // The strings returned by money live until the end of this full statement, long enough for
        // their c_str pointers. The name is added afterwards as a string, so the size of row
        // cannot cut it short.
        std::snprintf(row, sizeof row, "%16s  %16s  %16s  ",
                      money(&reports::DowntimeCost::actual).c_str(),
                      money(&reports::DowntimeCost::estimated).c_str(),
                      money(&reports::DowntimeCost::savings).c_str());
        out += row + name + "\n";
    };
    // names must hold one entry per server in the order of report.servers, followed by the
    // total's, as append_text fills it.
    for (std::size_t i = 0; i < report.servers.size(); ++i) line(report.servers[i], names[i]);
    line(report.total, names.back());
    return out;
}

// The line of column names of the text output.
std::string text_heading(const AvailabilityStyle& style) {
    // The widths and the two blanks after each column repeat those of append_text_row and must
    // change with them. SLO is written with its padding: three letters and five blanks make the
    // column of 6 and its gap.
    std::string head;
    const auto column = [&head](std::string_view name, std::size_t width) {
        append_right(head, name, width);
        head += "  ";
    };
    column("ABENDS", 7);
    column("DOWNTIME", 10);
    if (style.business_hours) column("BH DOWNTIME", 11);
    column("AVAILABILITY", 12);
    column("MTTR", 10);
    if (style.business_hours) column("BH MTTR", 10);
    column("MTBF", 12);
    column("PER MONTH", 9);
    if (style.slo_percent) head += "SLO     ";
    head += "SERVER\n";
    return head;
}

void append_text(std::string& out, const AvailabilityReport& report, const AvailabilityStyle& style,
                 AvailabilityTextRoom& room) {
    if (report.period) {
        // One buffer serves both dates, because the first is copied into out before the second
        // overwrites it.
        Iso8601Buffer buf;
        out += "Period ";
        out += iso8601_local(report.period->since, buf, room.days);
        out += " to ";
        out += iso8601_local(report.period->until, buf, room.days);
        out += " (";
        append_span(out, static_cast<double>(report.period->length()));
        out += ')';
        if (style.business_hours) {
            out += ", business hours ";
            if (report.counted_seconds && *report.counted_seconds > 0)
                append_span(out, static_cast<double>(*report.counted_seconds));
            else
                out += "none";
        }
        out += "; durations in days, hours, minutes and seconds";
        if (style.slo_percent) {
            out += "; SLO ";
            append_fixed(out, *style.slo_percent, 3);
            out += '%';
        }
        out += '\n';
    } else {
        // No --since and no ABEND to start from, or a start after the end (a --since after the
        // clock, a first ABEND after --until).
        out += "Period: none (no --since and no ABEND to start it, or it ends before it starts)\n";
    }
    // Built on the first report and reused after that, so one room must serve a single style: a
    // later style with other columns would still get the first heading.
    if (room.heading.empty()) room.heading = text_heading(style);
    out += room.heading;
    std::vector<std::string> names;  // for the cost table
    for (const auto& f : report.servers) {
        room.name.clear();
        platform::append_cp437_as_utf8(room.name, f.server);
        if (!f.file.empty()) {
            // A directory's name may hold any byte: none of them may steer the terminal.
            room.name += "  (";
            platform::append_shown(room.name, f.file);
            room.name += ")";
        }
        append_text_row(out, report, f, room.name, style, room.scratch);
        if (style.cost) names.push_back(room.name);
    }
    // The name of the total's row, such as (all 3 servers). By now the last server's name has been
    // written and, for the cost table, copied into names.
    room.name = "(all ";
    append_integer(room.name, report.servers.size());
    room.name += " servers)";
    append_text_row(out, report, report.total, room.name, style, room.scratch);
    if (style.cost) {
        names.push_back(room.name);
        out += cost_table(report, names);
    }
}

std::string to_text(const AvailabilityReport& report, const AvailabilityStyle& style) {
    std::string out;
    AvailabilityTextRoom room;
    append_text(out, report, style, room);
    return out;
}

}  // namespace

std::string format_availability(const AvailabilityReport& report, OutputFormat format,
                                const AvailabilityStyle& style) {
    switch (format) {
        case OutputFormat::csv: {
            // Heading and rows both ask with_files about this same report, so they agree on the
            // file column.
            std::string out = csv_record(csv_heading(style, with_files(report)));
            platform::LocalDays days;
            append_csv_records(out, report, style, days);
            return out;
        }
        case OutputFormat::json:
        case OutputFormat::jsonl:
            return availability_json(report, style);
        case OutputFormat::text:
            break;
    }
    return to_text(report, style);
}

// The stream and the style are kept by reference and the unit as a bare pointer; all three must
// outlive the writer.
AvailabilityPeriodWriter::AvailabilityPeriodWriter(std::ostream& out, const char* unit,
                                                   OutputFormat format,
                                                   const AvailabilityStyle& style)
    : out_(out),
      unit_(unit),
      format_(format),
      style_(style),
      text_(std::make_unique<AvailabilityTextRoom>()) {}

// Defined here because the header only declares AvailabilityTextRoom, and unique_ptr needs the
// complete type to delete it.
AvailabilityPeriodWriter::~AvailabilityPeriodWriter() = default;

// Writes what precedes the first period. first is null when there was no period at all, and the
// CSV heading then has no file column. Text needs nothing here, as append_text writes the heading
// in each block.
void AvailabilityPeriodWriter::begin(const AvailabilityReport* first) {
    switch (format_) {
        case OutputFormat::csv:
            out_ << csv_record(csv_heading(style_, first && with_files(*first)));
            return;
        case OutputFormat::json:
        case OutputFormat::jsonl:
            out_ << availability_json_head(unit_, style_);
            return;
        case OutputFormat::text:
            return;
    }
}

void AvailabilityPeriodWriter::period(const AvailabilityReport& report) {
    // The opening waits for the first report, because the CSV heading depends on whether its
    // servers name files.
    if (count_ == 0) begin(&report);
    // Once true it stays true, and later reports are no longer examined. Without a target it
    // remains false.
    if (style_.slo_percent) missed_ = missed_ || misses_target(report, *style_.slo_percent);
    switch (format_) {
        case OutputFormat::csv:
            row_.clear();
            append_csv_records(row_, report, style_, days_);
            out_ << row_;
            break;
        case OutputFormat::json:
        case OutputFormat::jsonl:
            row_.clear();
            append_availability_json_period(row_, report, style_, days_, count_ == 0);
            out_ << row_;
            break;
        case OutputFormat::text:
            // assign also discards the previous period's text. The newline leaves a blank line
            // between two blocks and none before the first.
            row_.assign(count_ > 0 ? "\n" : "");
            append_text(row_, report, style_, *text_);
            out_ << row_;
            break;
    }
    // Raised last: until here count_ is the number of periods already written, which the opening,
    // the JSON comma and the blank line between text blocks rely on.
    ++count_;
}

// To be called once, after the last period; the destructor does not do it, and JSON would stay
// unclosed. With no period the opening is written here, so CSV still has its heading and the JSON
// tail has an object to close, while text stays empty.
void AvailabilityPeriodWriter::end() {
    if (count_ == 0) begin(nullptr);
    if (format_ == OutputFormat::json || format_ == OutputFormat::jsonl)
        out_ << availability_json_tail(count_);
}

// Goes through the writer, so the string holds the same bytes as a stream would get. The verdict
// gathered by missed is dropped with the writer; a caller that needs it has to ask misses_target
// for the reports.
std::string format_availability_periods(const std::vector<AvailabilityReport>& periods,
                                        const char* unit, OutputFormat format,
                                        const AvailabilityStyle& style) {
    std::ostringstream out;
    AvailabilityPeriodWriter writer(out, unit, format, style);
    for (const auto& p : periods) writer.period(p);
    writer.end();
    return out.str();
}

}  // namespace vigilor::cli
