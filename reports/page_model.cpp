#include "reports/page_model.h"

#include "reports/date_text.h"

namespace vigilor::reports {

namespace {

constexpr char top_left = '\xD5', top_right = '\xB8', bottom_left = '\xD4', bottom_right = '\xBE';
constexpr char rule = '\xCD', side = '\xB3';

// A title centred between the box sides; an odd space goes to the left.
void write_boxed(Sink& out, std::string_view text) {
    if (text.size() > header_inner_width) text = text.substr(0, header_inner_width);
    std::size_t spare = header_inner_width - text.size();
    std::size_t right = spare / 2;
    std::size_t left = spare - right;
    std::string line;
    line.reserve(header_inner_width + 4);
    line += side;
    line.append(left, ' ');
    line += text;
    line.append(right, ' ');
    line += side;
    line += "\r\n";
    out.write(line);
}

void write_rule(Sink& out, char left, char right) {
    std::string line;
    line += left;
    line.append(header_inner_width, rule);
    line += right;
    line += "\r\n";
    out.write(line);
}

}  // namespace

std::string footer_text(std::string_view company_name, std::string_view administrator_name) {
    std::string text(company_name);
    text += " - ";
    text += administrator_name;
    return text;
}

void ReportPage::write(std::string_view bytes) {
    if (header_due()) write_due_header();
    out_.write(bytes);
}

void ReportPage::write_due_header() {
    header_due_ = false;
    write_page_header(*this, due_title_);
    state_.lines_on_page = header_lines;
}

void ReportPage::write_footer(std::string_view title) {
    print_centred(out_, footer_line_, true);
    print_centred(out_, banner_line_, true);
    out_.write("\f\r\n");
    state_.lines_on_page = -1;
    due_title_ = std::string(title);
    header_due_ = true;
}

void write_page_header(ReportPage& page, std::string_view title) {
    Sink& out = page.raw();
    write_rule(out, top_left, top_right);
    write_boxed(out, title);
    write_boxed(out, "File Server " + page.server_name());
    ReportPageState& state = page.state();
    std::string stamp = state.report_date_stamp.substr(0, date_stamp_limit);
    print_to(out, "%c %-63sPage : %-3lld %c\r\n", side, stamp.c_str(),
             static_cast<long long>(state.page_number), side);
    ++state.page_number;
    write_rule(out, bottom_left, bottom_right);
}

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
    if (state.lines_on_page < page_padded_lines) {
        std::string padding;
        for (; state.lines_on_page < page_padded_lines; ++state.lines_on_page) padding += "\r\n";
        page.raw().write(padding);
    }
    count_report_lines(page, 1, title);
}

void print_centred(Sink& out, std::string_view text, bool line_end) {
    std::string line;
    if (text.size() < line_width) line.append((line_width - text.size()) / 2, ' ');
    line += text;
    if (line_end) line += "\r\n";
    out.write(line);
}

void stamp_report_date(ReportPageState& state, std::int32_t now) {
    std::string stamp = short_stamp_text(now);
    if (stamp.size() > date_stamp_limit) stamp.resize(date_stamp_limit);
    state.report_date_stamp = std::move(stamp);
}

}  // namespace vigilor::reports
