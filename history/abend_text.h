// The texts the console makes of an ABEND record: the browser's row, the halt message as the
// server showed it on its console, and the register rows. CP437 in, CP437 out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_record.h"
#include "platform/local_time.h"

namespace vigilor::history {

constexpr std::size_t row_text_limit = 72;

// "%a %b %d, %Y  %I:%M:%S %p" of the local abend time, then " \xB3 " and the reason; the time
// stands in at least 25 columns and the whole row is cut to 72 characters.
std::string format_row_text(const RecordBytes& record);
std::string format_row_text(std::int32_t abend_time, std::string_view abend_reason);
// The local days of a list's rows (platform::LocalDays) and the date text of the day of the
// last row made, which the rows of that day write as it stands.
class RowDays {
  public:
    // The row of the time and reason; of no more than its first `head` bytes when they lie in
    // the date (the rest is then not made).
    void append_row(std::string& out, std::int32_t abend_time, std::string_view abend_reason,
                    std::size_t head = std::string_view::npos);
    // The date text a row of that time starts with ("Wed Mar 02, 1994  "), made afresh only for
    // a time outside the day of the last row or date made.
    std::string_view date(std::int32_t abend_time);

  private:
    // The local time of `abend_time`, date_ made its day's.
    std::tm day_of(std::int32_t abend_time);
    platform::LocalDays days_;
    std::array<int, 4> day_{};  // weekday, month, day and year of date_
    std::array<char, 32> date_{};
    std::size_t date_size_ = 0;
};

// The same row appended to `out`, the local time taken from the day cache `days` and its digits
// and names written by hand: what a list makes each time it draws or searches a row.
void append_row_text(std::string& out, std::int32_t abend_time, std::string_view abend_reason,
                     RowDays& days, std::size_t head = std::string_view::npos);
// Whether a text (folded as platform::FoldedNeedle folds it) could stand in some row at a place
// that starts before the reason, in the time or the bar: false when at no such column can the
// bytes of any time's row be the text's. A search of many rows whose reasons it reads apart makes
// no row for a text that cannot.
bool row_head_may_hold(std::string_view folded_text);
// The columns of a row's head at which the text could start, bit c for column c; every bit set
// when the heads' columns are not known.
std::uint64_t row_head_starts(std::string_view folded_text);

// "System halted ..." through "Power off and back on to restart.\n": the halt time with its
// leading hour zero blanked and am/pm in lower case, the reason, the processor-exception note,
// the error code, version, process and the 80 stack bytes in rows of 15, 16, 16, 16, 16 and 1.
std::string format_abend_message(const AbendRecord& record);

// A register or code value as the console always shows one: signed decimal in "%08ld".
std::string format_register_value(std::int32_t value);
// The same appended to `out`, the digits written by hand (a listing writes two a row).
void append_register_value(std::string& out, std::int32_t value);

// The thirteen rows of the register window: exception number, error code, info flags, then
// EDI ... EFLAGS, each label padded to 21 columns.
std::vector<std::string> format_register_rows(const AbendRecord& record);

}  // namespace vigilor::history
