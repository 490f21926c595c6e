/*
 * Lays out report pages: boxed headers, centred footers, padding, and the line count that decides
 * where a page ends. A group is written first and counted afterwards; the count opens a page at
 * -1, adds lines while there is room, and otherwise has the footer written. The footer only marks
 * the next header as due, and the page's own write puts it out before the next bytes. Headers and
 * footers go straight to the underlying sink, so they never set off a due header themselves.
 */
#include "reports/page_model.h"

#include <algorithm>

#include "reports/date_text.h"
#include "reports/short_text.h"

namespace vigilor::reports {

namespace {

constexpr char top_left = '\xD5', top_right = '\xB8', bottom_left = '\xD4', bottom_right = '\xBE';
constexpr char rule = '\xCD', side = '\xB3';

// What a header line can hold: the box, its sides and the line end.
using HeaderLine = ShortText<128>;

// A title centred between the box sides; an odd space goes to the left. The title is `prefix`
// and `text`, cut to the box's width.
void write_boxed(Sink& out, std::string_view prefix, std::string_view text = {}) {
    // The prefix is cut first so that the unsigned subtractions below cannot wrap. "File Server "
    // takes 12 of the 75 columns and leaves 63 for the server name.
    if (prefix.size() > header_inner_width) prefix = prefix.substr(0, header_inner_width);
    text = text.substr(0, std::min(text.size(), header_inner_width - prefix.size()));
    std::size_t spare = header_inner_width - prefix.size() - text.size();
    std::size_t right = spare / 2;
    std::size_t left = spare - right;
    HeaderLine line;
    line.append(side);
    line.append_repeated(' ', left);
    line.append(prefix);
    line.append(text);
    line.append_repeated(' ', right);
    line.append(side);
    line.append("\r\n");
    out.write(line.view());
}

// Built at compile time as 79 bytes: two corners, 75 rule characters, CR and LF. There is no
// closing NUL, so the view takes its length from the array.
struct RuleLine {
    char text[header_inner_width + 4];
    constexpr RuleLine(char left, char right) : text{} {
        text[0] = left;
        for (std::size_t i = 1; i <= header_inner_width; ++i) text[i] = rule;
        text[header_inner_width + 1] = right;
        text[header_inner_width + 2] = '\r';
        text[header_inner_width + 3] = '\n';
    }
    constexpr std::string_view view() const { return {text, sizeof text}; }
};
constexpr RuleLine top_rule(top_left, top_right), bottom_rule(bottom_left, bottom_right);

// Printed as "%c %-63sPage : %-3lld %c\r\n".
void write_stamp_line(Sink& out, std::string_view stamp, std::int64_t page_number) {
    // These widths make the line as wide as the box: 1 + 1 + 63 + 7 + 3 + 1 + 1 = 77 columns,
    // which is the inner 75 and two sides. A page number of four digits is not cut and pushes the
    // right side out by one.
    constexpr std::size_t stamp_width = 63, number_width = 3;
    HeaderLine line;
    line.append(side);
    line.append(' ');
    line.append(stamp);
    if (stamp.size() < stamp_width) line.append_repeated(' ', stamp_width - stamp.size());
    line.append("Page : ");
    const std::size_t number_at = line.size();
    line.append_number(page_number);
    const std::size_t digits = line.size() - number_at;
    if (digits < number_width) line.append_repeated(' ', number_width - digits);
    line.append(' ');
    line.append(side);
    line.append("\r\n");
    out.write(line.view());
}

constexpr std::string_view blank_lines =
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
static_assert(blank_lines.size() == 64);

// Half a line is enough, since the widest indent is that of an empty text: (80 - 0) / 2 = 40.
constexpr std::string_view spaces = "                                        ";
static_assert(spaces.size() == line_width / 2);

}  // namespace

std::string footer_text(std::string_view company_name, std::string_view administrator_name) {
    std::string text(company_name);
    text += " - ";
    text += administrator_name;
    return text;
}

void ReportPage::write_due_header() {
    // Cleared so that the header goes out once. The line count then leaves -1, or the count that
    // follows the section's bytes would print a second header.
    header_due_ = false;
    write_page_header(*this, due_title_);
    state_.lines_on_page = header_lines;
}

void ReportPage::write_footer(std::string_view title) {
    print_centred(out_, footer_line_, true);
    print_centred(out_, banner_line_, true);
    out_.write("\f\r\n");
    state_.lines_on_page = -1;
    // The title is copied because the header is printed by a later write, when the caller's view
    // may no longer be valid.
    due_title_ = std::string(title);
    header_due_ = true;
}

void write_page_header(ReportPage& page, std::string_view title) {
    Sink& out = page.raw();
    out.write(top_rule.view());
    write_boxed(out, title);
    write_boxed(out, "File Server ", page.server_name());
    ReportPageState& state = page.state();
    std::string_view stamp = state.report_date_stamp;
    write_stamp_line(out, stamp.substr(0, date_stamp_limit), state.page_number);
    // Only the number moves on here; the line count is left to the callers, which set it to the
    // header's five lines.
    ++state.page_number;
    out.write(bottom_rule.view());
}

// The lines have already been written when this is called, so a page may run past the limit: at 54
// lines a group of 3 gives 57, the next group still lands on this page, and its count then ends
// it. The calls that open or end a page do not add `lines`. Opening replaces a header still due
// under an older title.
void count_report_lines(ReportPage& page, int lines, std::string_view title) {
    ReportPageState& state = page.state();
    if (state.lines_on_page == -1) {
        page.cancel_due_header();
        write_page_header(page, title);
        state.lines_on_page = header_lines;
    } else if (state.lines_on_page < page_full_lines) {
        state.lines_on_page += lines;
    } else {
        page.write_footer(title);
    }
}

void eject_report_page(ReportPage& page, std::string_view title) {
    ReportPageState& state = page.state();
    // The page was just ended: the section has nothing left for a page of its own.
    if (state.lines_on_page == -1 && page.header_due()) {
        page.cancel_due_header();
        return;
    }
    // Pads in blocks of at most 32 lines: from 20 lines it writes 32, then 4, to reach 56. That is
    // past the full mark, so the count below takes its footer branch.
    while (state.lines_on_page < page_padded_lines) {
        const int lines = std::min(page_padded_lines - state.lines_on_page,
                                   static_cast<int>(blank_lines.size() / 2));
        page.raw().write(blank_lines.substr(0, static_cast<std::size_t>(lines) * 2));
        state.lines_on_page += lines;
    }
    count_report_lines(page, 1, title);
}

void print_centred(Sink& out, std::string_view text, bool line_end) {
    // A text of 80 columns or more gets no indent and is written whole.
    if (text.size() < line_width) out.write(spaces.substr(0, (line_width - text.size()) / 2));
    out.write(text);
    if (line_end) out.write("\r\n");
}

void stamp_report_date(ReportPageState& state, std::int32_t now) {
    std::string stamp = short_stamp_text(now);
    if (stamp.size() > date_stamp_limit) stamp.resize(date_stamp_limit);
    state.report_date_stamp = std::move(stamp);
}

}  // namespace vigilor::reports
