// The page model every report section writes through: the boxed five-line page header, the
// page accounting, the footer with its form feed, the page eject and centred lines. Report
// text is CP437 with CR LF line ends.
//
// Every page opens with its header: when an accounting ends a page in the middle of a section,
// the next page's header is written just before the next bytes of that section, and an eject
// that finds the page just ended writes nothing (no empty page).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "reports/report_sink.h"

namespace vigilor::reports {

// Lives as long as the console: each run resets it and stamps it again.
struct ReportPageState {
    // -1: no page started; otherwise the lines on the current page, the header's five included.
    int lines_on_page = -1;
    // The number the next page header prints.
    std::int64_t page_number = 1;
    // At most 54 characters.
    std::string report_date_stamp;
};

constexpr int header_lines = 5;
constexpr int page_full_lines = 55;
constexpr int page_padded_lines = 56;
constexpr std::size_t header_inner_width = 75;
constexpr std::size_t line_width = 80;
constexpr std::size_t date_stamp_limit = 54;

// The report text of one run: the sink and what the headers and footers print.
class ReportPage final : public Sink {
  public:
    ReportPage(Sink& out, ReportPageState& state, std::string footer_line, std::string banner_line)
        : out_(out),
          state_(state),
          footer_line_(std::move(footer_line)),
          banner_line_(std::move(banner_line)) {}

    // Writes a header that is due, then the bytes.
    void write(std::string_view bytes) override {
        if (header_due_) write_due_header();
        out_.write(bytes);
    }
    int error() const override { return out_.error(); }
    std::uint64_t bytes_written() const override { return out_.bytes_written(); }
    int flush() override { return out_.flush(); }

    ReportPageState& state() { return state_; }
    // The server named in the headers: that of the record the pass read last.
    void set_server_name(std::string name) { server_name_ = std::move(name); }
    const std::string& server_name() const { return server_name_; }

    // Writes the two footer lines and the form feed; the next page's header becomes due.
    void write_footer(std::string_view title);
    bool header_due() const { return header_due_; }
    void cancel_due_header() { header_due_ = false; }
    void write_due_header();

    Sink& raw() { return out_; }

  private:
    Sink& out_;
    ReportPageState& state_;
    std::string footer_line_;
    std::string banner_line_;
    std::string server_name_;
    std::string due_title_;
    bool header_due_ = false;
};

// The footer's first line: "company - administrator".
std::string footer_text(std::string_view company_name, std::string_view administrator_name);

void write_page_header(ReportPage& page, std::string_view title);
void count_report_lines(ReportPage& page, int lines, std::string_view title);
void eject_report_page(ReportPage& page, std::string_view title);
void print_centred(Sink& out, std::string_view text, bool line_end);

// One section's groups: each is written, then accounted under the section's title.
class Section {
  public:
    Section(ReportPage& page, std::string_view title) : page_(page), title_(title) {}
    ReportPage& page() { return page_; }
    // The accounting with 0 that opens the section with its header.
    void start() { count_report_lines(page_, 0, title_); }
    void count(int lines) { count_report_lines(page_, lines, title_); }
    void line(std::string_view text, int lines = 1) {
        page_.write(text);
        count(lines);
    }
    // A group made of pieces, written in order (no formatting: reports are large).
    void line(std::initializer_list<std::string_view> pieces, int lines = 1) {
        for (std::string_view piece : pieces) page_.write(piece);
        count(lines);
    }
    void centred(std::string_view text) {
        print_centred(page_, text, true);
        count(1);
    }
    void eject() { eject_report_page(page_, title_); }

  private:
    ReportPage& page_;
    std::string_view title_;
};

// "%a %B %d %Y  %H:%M:%S%p" of the local time of `now`, in the C locale.
void stamp_report_date(ReportPageState& state, std::int32_t now);

}  // namespace vigilor::reports
