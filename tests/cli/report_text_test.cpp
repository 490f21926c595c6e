// The conversion of report bytes for Linux: line ends whatever the pieces they are written in,
// and the glyphs of every other byte.
#include "cli/report_text.h"

#include <gtest/gtest.h>

namespace vigilor::cli {
namespace {

std::string through(const std::vector<std::string>& pieces, TextForm form) {
    reports::StringSink out;
    ConvertingSink sink(out, form);
    for (const auto& p : pieces) sink.write(p);
    sink.flush();
    return out.bytes();
}

TEST(ConvertingSink, LineEndsSplitAcrossWrites) {
    struct Case {
        std::vector<std::string> pieces;
        TextForm form;
        std::string expected;
    };
    const TextForm lf{false, true}, utf8{true, false}, both{true, true};
    const Case cases[] = {
        {{"a\r\nb\r\n"}, lf, "a\nb\n"},
        {{"a\r", "\nb"}, lf, "a\nb"},
        {{"a\r", "", "\nb"}, lf, "a\nb"},  // an empty write keeps the CR waiting
        {{"a\r", "b"}, lf, "a\rb"},        // a CR that ends no line stays in CP437
        {{"a\r"}, lf, "a\r"},
        {{"a\r", "b"},
         both,
         "a\xe2\x99\xaa"
         "b"},  // and is its glyph in UTF-8
        {{"a\r", "\n"}, utf8, "a\r\n"},
        {{"\f\r\n\x82\xc9\x1b[0m"}, both, "\f\n\xc3\xa9\xe2\x95\x94\xe2\x86\x90[0m"},
        {{"\r\r\n"}, both, "\xe2\x99\xaa\n"},
        {{"\x82", "\r\n"}, TextForm{}, "\x82\r\n"},  // the console's bytes untouched
    };
    for (const auto& c : cases)
        EXPECT_EQ(through(c.pieces, c.form), c.expected) << ::testing::PrintToString(c.pieces);
}

TEST(ConvertingSink, CountsTheBytesItWasGiven) {
    reports::StringSink out;
    ConvertingSink sink(out, TextForm{true, true});
    sink.write("\x82\r\n");
    EXPECT_EQ(sink.bytes_written(), 3u);
    EXPECT_EQ(out.bytes(), "\xc3\xa9\n");
}

}  // namespace
}  // namespace vigilor::cli
