// The small text forms of the tool: CSV fields, entry lists and the screen dump.
#include <gtest/gtest.h>

#include <array>

#include "cli/csv.h"
#include "cli/entry_list.h"
#include "cli/screen_dump.h"
#include "tests/cli/csv_reader.h"

namespace vigilor::cli {
namespace {

// Calls the text helpers of the tool directly, without files or a command line. CSV is checked
// both as exact text and by reading it back with a separate reader. An entry list takes two steps:
// parse_entry_list turns the text into ranges without knowing the file, and select_entries then
// cuts them to the number of entries there are. The screen tests feed dump_screen an image of
// character and attribute pairs and check its rows, its glyphs and, in ANSI form, the colour
// sequences that sgr_of_attribute gives.
TEST(CsvField, QuotesOnlyWhatRfc4180Needs) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"FS1", "FS1"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {" padded ", " padded "},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_field(c.text), c.expected) << c.text;
}

TEST(CsvRecord, ReadsBackFieldForField) {
    std::vector<std::string> fields = {"0", "A,\"B\"", "", "x\r\ny", "last"};
    // The second record shows that the first ended where it should, although one of its fields
    // holds a CR LF itself.
    auto records = testing::read_csv(csv_record(fields) + csv_record({"1"}));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0], fields);
    EXPECT_EQ((*records)[1], std::vector<std::string>{"1"});
}

TEST(ParseEntryList, AcceptsIndexesAndRanges) {
    using R = std::vector<EntryRange>;
    // The ranges come back in the order written, neither sorted nor merged; a single index is a
    // range with equal ends.
    EXPECT_EQ(parse_entry_list("0,3,5-9"), (R{{0, 0}, {3, 3}, {5, 9}}));
    EXPECT_EQ(parse_entry_list("7"), (R{{7, 7}}));
    EXPECT_EQ(parse_entry_list("4-4"), (R{{4, 4}}));
    // The largest index is that of a signed 32-bit number. One more is refused below, as is a
    // number too long for any integer type, so overflow cannot wrap into a valid index.
    EXPECT_EQ(parse_entry_list("2147483647"), (R{{2147483647, 2147483647}}));
    for (const char* bad : {"", ",", "1,", ",1", "1,,2", "9-5", "-3", "3-", "1-2-3", "a", "1 ,2",
                            "0x10", "+1", "2147483648", "99999999999999999999999"})
        EXPECT_FALSE(parse_entry_list(bad)) << bad;
}

TEST(SelectEntries, AscendingOnceAndOnlyWhatTheFileHolds) {
    auto ranges = *parse_entry_list("9,5-7,0,6,3-3,20-2000000000");
    // With ten entries, 20-2000000000 gives nothing and the 6 already inside 5-7 is not repeated.
    EXPECT_EQ(select_entries(ranges, 10), (std::vector<std::int64_t>{0, 3, 5, 6, 7, 9}));
    EXPECT_TRUE(names_entry_beyond(ranges, 10));
    // Entry 9 is the last of ten, so a range that ends on it is not beyond the file.
    EXPECT_FALSE(names_entry_beyond(*parse_entry_list("0-9"), 10));
    EXPECT_TRUE(select_entries(ranges, 0).empty());
    // A range over two thousand million entries of a two-entry file costs two.
    EXPECT_EQ(select_entries(*parse_entry_list("0-2147483647"), 2).size(), 2u);
}

// 4000 bytes are 25 rows of 80 cells with two bytes each: the character at the even offset, its
// attribute after it.
std::array<std::uint8_t, 4000> image_of(std::uint8_t ch, std::uint8_t attribute) {
    std::array<std::uint8_t, 4000> image{};
    for (std::size_t i = 0; i < image.size(); i += 2) image[i] = ch, image[i + 1] = attribute;
    return image;
}

TEST(DumpScreen, PlainTextIsTwentyFiveRowsOfEightyGlyphs) {
    auto image = image_of(' ', 0x07);
    // The eight cells take 3+3+1+1+3+3+3+2 = 19 bytes in UTF-8, the length compared below.
    const std::uint8_t row0[] = {0xC9, 0xCD, 'A', 0x00, 0x1B, 0x0D, 0x0A, 0x82};
    for (std::size_t i = 0; i < sizeof row0; ++i) image[i * 2] = row0[i];
    std::string text = dump_screen(image, false);
    std::string first = text.substr(0, text.find('\n'));
    // Box drawing, a NUL as a blank, and control bytes as their glyphs, never as controls.
    EXPECT_EQ(first.substr(0, 19), "\u2554\u2550A \u2190\u266A\u25D9\u00E9");
    // Row 0 has a cell of value 0A; copied as it stands, it would make this count 26.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.size(), 80u * 25 + 25 + 11);  // 11: the extra UTF-8 bytes of row 0
}

TEST(SgrOfAttribute, MapsCgaColoursOntoAnsi) {
    struct Case {
        std::uint8_t attribute;
        const char* expected;
    };
    // The low four bits are the foreground, the next three the background and the top bit
    // blinking. CGA counts blue as 1 and red as 4, ANSI the reverse, so those bits change places.
    // For 4E, foreground E is bright plus 6, which becomes 3 and gives 93; background 4 becomes 1
    // and gives 41.
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"},    // light grey on black
        {0x1F, "\x1b[0;97;44m"},    // white on blue
        {0x4E, "\x1b[0;93;41m"},    // yellow on red
        {0x06, "\x1b[0;33;40m"},    // brown
        {0x30, "\x1b[0;30;46m"},    // black on cyan
        {0x08, "\x1b[0;90;40m"},    // dark grey
        {0x8C, "\x1b[0;91;40;5m"},  // blinking light red
        {0xF1, "\x1b[0;34;47;5m"},
    };
    for (const auto& c : cases) EXPECT_EQ(sgr_of_attribute(c.attribute), c.expected);
}

TEST(DumpScreen, AnsiChangesColourOnlyWhereTheAttributeDoes) {
    auto image = image_of('x', 0x1F);
    image[3] = 0x4E;  // the second cell of row 0
    std::string text = dump_screen(image, true);
    std::string first = text.substr(0, text.find('\n'));
    // The third sequence returns to the first colour for the other 78 cells, which then need no
    // more.
    EXPECT_EQ(first,
              "\x1b[0;97;44mx\x1b[0;93;41mx\x1b[0;97;44m" + std::string(78, 'x') + "\x1b[0m");
    std::string second =
        text.substr(first.size() + 1, text.find('\n', first.size() + 1) - first.size() - 1);
    // Each of these rows ends with a reset, so the next must state its colour again even where it
    // has not changed.
    EXPECT_EQ(second, "\x1b[0;97;44m" + std::string(80, 'x') + "\x1b[0m");
}

TEST(DumpScreen, AShortImageReadsAsBlankCells) {
    std::array<std::uint8_t, 3> image = {'A', 0x1F, 'B'};
    std::string text = dump_screen(image, false);
    // B has no attribute byte but is still shown; the cells after it are blank.
    EXPECT_EQ(text.substr(0, 3), "AB ");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

}  // namespace
}  // namespace vigilor::cli
