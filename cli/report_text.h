// The report's bytes as Linux reads them: the console writes code page 437 with CR LF line ends
// and form feeds, which stays the default; `--encoding utf8` turns the code page into UTF-8 and
// `--eol lf` the line ends into LF.
//
// Line ends and form feeds stay control characters in every form. Under UTF-8 every other byte
// goes through its CP437 glyph, control bytes included (a CR that ends no line shows as its
// glyph, so a record's text can never move the cursor of the terminal it is shown on).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reports/report_sink.h"

namespace vigilor::cli {

struct TextForm {
    bool utf8 = false;
    bool lf = false;
    bool as_written() const { return !utf8 && !lf; }
};

// Converts what is written and passes it on to `inner`; a CR at the end of one write waits for
// the next to tell whether it ends a line.
class ConvertingSink : public reports::Sink {
  public:
    ConvertingSink(reports::Sink& inner, TextForm form) : inner_(inner), form_(form) {}
    void write(std::string_view bytes) override;
    int error() const override { return inner_.error(); }
    std::uint64_t bytes_written() const override { return accepted_; }
    int flush() override;

  private:
    void put(unsigned char c, bool ends_line);
    reports::Sink& inner_;
    TextForm form_;
    bool pending_cr_ = false;
    std::uint64_t accepted_ = 0;
    std::string piece_;  // the converted bytes of one write, reused
};

// The whole text at once (the printer takes a job whole).
std::string convert_report_text(std::string_view bytes, TextForm form);

}  // namespace vigilor::cli
