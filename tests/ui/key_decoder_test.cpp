/*
 * Raw terminal bytes go into a key decoder with made-up times, and the key codes that come out are
 * compared with the expected ones. The table cases share one helper that feeds everything at once
 * and asks after the Esc delay has passed. The timed tests call feed and next by hand, because the
 * same bytes can mean different keys depending on when they arrive and when the decoder is asked.
 * Times are plain numbers given by each test, so no real clock or terminal takes part.
 */
#include "ui/term/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/keys.h"

namespace vigilor::ui {
namespace {

// Everything the decoder gives for bytes that arrive at once, after the Esc delay has passed.
std::vector<int> decode_all(const std::string& bytes) {
    KeyDecoder d;
    // The question is asked a full delay after this time, so a lone or cut-off sequence is settled
    // too instead of being held back as possibly unfinished.
    d.feed(bytes, 1000);
    std::vector<int> keys;
    while (auto k = d.next(1000 + KeyDecoder::escape_delay_ms)) keys.push_back(*k);
    return keys;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The bytes come from a C string, so a zero byte would end them early.
struct SequenceCase {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
};

class Sequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Sequences, Decode) {
    const auto& c = GetParam();
    std::string shown;
    for (char byte : c.bytes) {
        // Without the cast, a byte such as 0xc3 would be negative where char is signed and would
        // pass for a control byte. Adding 64 gives the caret form: Esc is 27, 27 + 64 is 91, shown
        // as "^[".
        const auto ch = static_cast<unsigned char>(byte);
        shown +=
            ch < 0x20 ? "^" + std::string(1, static_cast<char>(ch + 64)) : std::string(1, byte);
    }
    EXPECT_EQ(decode_all(c.bytes), c.keys) << "bytes: " << shown;
}

// Some literals are split because a hex escape takes every hex digit after it: "\x1b1" would be
// one oversized escape, not Esc and 1. In the X10 mouse cases the byte after M is the button plus
// 32: a space is button 0, '#' is 3 (a release), and '`' is 64 (the wheel). Accented letters and
// box lines are expected as their CP437 codes, so U+00E9 becomes 0x82. At the timeout a cut-off
// escape sequence comes out as Escape and its plain characters, but a cut-off UTF-8 character
// gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Sequences,
    ::testing::Values(
        SequenceCase{"PlainText", "aZ 9", {'a', 'Z', ' ', '9'}},
        SequenceCase{"EnterTabBackspace",
                     "\r\n\t\x7f\x08",
                     {key_enter, key_enter, key_tab, key_backspace, key_backspace}},
        SequenceCase{"OtherControlsDropped", "\x01\x07x", {'x'}},
        SequenceCase{"CtrlR", "\x12\x11x", {key_ctrl_r, 'x'}},
        SequenceCase{
            "XtermArrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {key_up, key_down, key_right, key_left}},
        SequenceCase{"ApplicationArrows", "\x1bOA\x1bOB", {key_up, key_down}},
        SequenceCase{
            "XtermHomeEnd", "\x1b[H\x1b[F\x1bOH\x1bOF", {key_home, key_end, key_home, key_end}},
        SequenceCase{"ScreenHomeEnd", "\x1b[1~\x1b[4~", {key_home, key_end}},
        SequenceCase{"RxvtHomeEnd", "\x1b[7~\x1b[8~", {key_home, key_end}},
        SequenceCase{"InsertDeletePages",
                     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
                     {key_insert, key_delete, key_pgup, key_pgdn}},
        SequenceCase{"CtrlPages", "\x1b[5;5~\x1b[6;5~", {key_ctrl_pgup, key_ctrl_pgdn}},
        SequenceCase{"RxvtCtrlPages", "\x1b[5^\x1b[6^", {key_ctrl_pgup, key_ctrl_pgdn}},
        SequenceCase{"XtermF1toF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key_f1, key_f2, key_f3, key_f4}},
        SequenceCase{"XtermF5toF10",
                     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
                     {key_f5, key_f6, key_f7, key_f8, key_f9, key_f10}},
        SequenceCase{"RxvtF1toF4", "\x1b[11~\x1b[14~", {key_f1, key_f4}},
        SequenceCase{"LinuxConsoleF1toF5", "\x1b[[A\x1b[[C\x1b[[E", {key_f1, key_f3, key_f5}},
        SequenceCase{"XtermAltF10", "\x1b[21;3~", {key_alt_f10}},
        SequenceCase{"ModifiedF1", "\x1b[1;2P", {key_f1}},
        SequenceCase{"ShiftTab", "\x1b[Z", {key_shift_tab}},
        SequenceCase{"EscDigitIsFKey",
                     "\x1b"
                     "1\x1b"
                     "5\x1b"
                     "9\x1b"
                     "0",
                     {key_f1, key_f5, key_f9, key_f10}},
        SequenceCase{"EscBeforeF10IsAltF10", "\x1b\x1b[21~", {key_alt_f10}},
        SequenceCase{"EscBeforeEscZeroIsAltF10",
                     "\x1b\x1b"
                     "0",
                     {key_alt_f10}},
        SequenceCase{"EscBeforeOtherKeyIsEscape", "\x1b\x1b[A", {key_escape, key_up}},
        SequenceCase{"EscThenLetter", "\x1bx", {key_escape, 'x'}},
        SequenceCase{"LoneEsc", "\x1b", {key_escape}},
        SequenceCase{"TwoEscapes", "\x1b\x1b", {key_escape, key_escape}},
        SequenceCase{"UnknownSequenceSkipped", "\x1b[99~\x1b[?1;2cq", {'q'}},
        SequenceCase{"SgrMousePressIsClick", "\x1b[<0;10;5M\x1b[<0;10;5m", {key_mouse_click}},
        SequenceCase{"X10MouseClick", "\x1b[M !!\x1b[M#!!", {key_mouse_click}},
        // The wheel is no click: a turn of it must not acknowledge a message box.
        SequenceCase{"SgrWheelIsNoClick", "\x1b[<64;10;5M\x1b[<65;10;5M", {}},
        SequenceCase{"X10WheelIsNoClick", "\x1b[M`!!\x1b[Ma!!", {}},
        SequenceCase{"Utf8Latin", "\xc3\xa9\xc3\x9c", {0x82, 0x9A}},
        SequenceCase{"Utf8BoxDrawing", "\xe2\x95\x90", {0xCD}},
        SequenceCase{"Utf8WithoutCodeRefused",
                     "\xe2\x82\xac"
                     "a",
                     {'a'}},
        SequenceCase{"Utf8ControlGlyphRefused",
                     "\xe2\x98\xba"
                     "a",
                     {'a'}},
        SequenceCase{"InvalidUtf8Dropped", "\xff\xc3(a", {'(', 'a'}},
        SequenceCase{"TruncatedUtf8AtTimeout", "\xc3", {}},
        SequenceCase{"TruncatedCsiAtTimeout", "\x1b[1;", {key_escape, '[', '1', ';'}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(KeyDecoderTime, LoneEscWaitsForTheDelay) {
    KeyDecoder d;
    d.feed("\x1b", 0);
    EXPECT_EQ(d.next(KeyDecoder::escape_delay_ms - 1), std::nullopt);
    // One millisecond is left of the delay. Once the Escape has been given, nothing is pending and
    // the answer is -1.
    EXPECT_EQ(d.wait_ms(KeyDecoder::escape_delay_ms - 1), 1);
    EXPECT_EQ(d.next(KeyDecoder::escape_delay_ms), key_escape);
    EXPECT_EQ(d.wait_ms(KeyDecoder::escape_delay_ms), -1);
}

TEST(KeyDecoderTime, DigitSoonAfterEscIsAnFKey) {
    KeyDecoder d;
    d.feed("\x1b", 0);
    d.feed("3", KeyDecoder::escape_delay_ms - 1);
    // The gap between the two arrivals decides, not the moment of asking: the digit came in time,
    // so asking 500 ms late still gives F3.
    EXPECT_EQ(d.next(KeyDecoder::escape_delay_ms + 500), key_f3);
    EXPECT_EQ(d.next(KeyDecoder::escape_delay_ms + 500), std::nullopt);
}

TEST(KeyDecoderTime, DigitLateAfterEscIsEscapeAndTheDigit) {
    KeyDecoder d;
    d.feed("\x1b", 0);
    // Both bytes are already queued at the first call to next, so only their arrival times can
    // tell this from Esc 3 typed quickly.
    d.feed("3", KeyDecoder::escape_delay_ms + 1);
    EXPECT_EQ(d.next(KeyDecoder::escape_delay_ms + 1), key_escape);
    EXPECT_EQ(d.next(KeyDecoder::escape_delay_ms + 1), '3');
}

TEST(KeyDecoderTime, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder d;
    d.feed("\x1b[", 0);
    // Asking in the middle of a sequence gives no key and must leave the partial bytes in place
    // for the later pieces to complete.
    EXPECT_EQ(d.next(10), std::nullopt);
    d.feed("6;5", 20);
    d.feed("~", 40);
    EXPECT_EQ(d.next(40), key_ctrl_pgdn);
}

TEST(KeyDecoderTime, EscEscZeroTypedQuicklyIsAltF10) {
    KeyDecoder d;
    d.feed("\x1b", 0);
    d.feed("\x1b", 50);
    EXPECT_EQ(d.next(100), std::nullopt);  // still might become Alt+F10
    d.feed("0", 120);
    EXPECT_EQ(d.next(120), key_alt_f10);
}

// Only an F10 can follow the Esc of Alt+F10, so of a quick run of Escapes (a held key) all but
// the last two (which an Esc 0 could still make Alt+F10) are Escape at once; the run is never
// read as one sequence of its own length.
TEST(KeyDecoderTime, RunOfEscapesIsEscapeAtOnce) {
    KeyDecoder d;
    const std::size_t run = 256 * 800;
    // All 204,800 Escapes arrive at time 0 and are asked for at time 0, so 204,798 must come out
    // without any delay passing.
    for (std::size_t sent = 0; sent < run; sent += 256) d.feed(std::string(256, '\x1b'), 0);
    std::size_t at_once = 0;
    while (auto k = d.next(0)) {
        ASSERT_EQ(*k, key_escape);
        ++at_once;
    }
    EXPECT_EQ(at_once, run - 2);
    EXPECT_EQ(d.next(KeyDecoder::escape_delay_ms), key_escape);
    EXPECT_EQ(d.next(KeyDecoder::escape_delay_ms), key_escape);
    EXPECT_EQ(d.next(KeyDecoder::escape_delay_ms), std::nullopt);
}

TEST(KeyDecoderTime, ClearDropsWhatWaits) {
    KeyDecoder d;
    // Two finished keys and one undecided Esc are queued, and clear has to drop both kinds.
    d.feed("ab\x1b", 0);
    d.clear();
    EXPECT_EQ(d.next(1000), std::nullopt);
}

}  // namespace
}  // namespace vigilor::ui
