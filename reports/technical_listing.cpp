/*
 * Prints each ABEND as a section of its own and gathers a short entry per ABEND for a summary at
 * the end. The section goes straight to the page, while the entry goes to an ItemizedList, which
 * buffers it and spills it to a temporary file. The summary then rewinds that list and copies it
 * to the page in counted pieces, so all entries must be written before it starts. Both outputs
 * share the abend line and the downtime text. The list keeps its first error and stops storing or
 * returning file data after it.
 */
#include "reports/technical_listing.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <span>

#include "platform/local_time.h"
#include "reports/date_text.h"
#include "reports/duration_text.h"
#include "reports/short_text.h"

namespace vigilor::reports {

namespace {

constexpr std::string_view equals_rule =
    "=============================================================================\r\n";
// 77 columns plus CR and LF; a rule edited to another width stops the build here.
static_assert(equals_rule.size() == 77 + 2);

constexpr std::size_t summary_piece_limit = 127;

// The text up to its first NUL, as printf's "%s" prints it.
std::string_view c_text(const std::string& text) {
    // The view borrows the string's own buffer, so it is valid only while that string lives
    // unchanged.
    return std::string_view(text.c_str());
}

// Leaves the line open: the section goes on with "(Error code ...)", the itemized entry with a
// bare CR LF. Both rely on the trailing space or on their own line end.
void write_abend_line(Sink& out, const history::AbendRecord& record) {
    out.write("Abend: ");
    out.write(c_text(record.abend_reason));
    out.write(" ");
    if (history::is_processor_exception(record)) out.write("Processor Exception ");
}

// "%.2X " for each byte of a row of the stack.
ShortText<48> stack_row(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // 16 bytes of 3 characters fill the 48 exactly; the text of a longer row would be dropped by
    // ShortText.
    ShortText<48> row;
    for (std::uint8_t b : bytes) {
        // High half first, then the low half: 0x3F gives '3' and 'F'.
        row.append(digits[b >> 4]);
        row.append(digits[b & 15]);
        row.append(' ');
    }
    return row;
}

// "%08ld": reports hold thousands of register values, printf is too slow for them.
class RegisterValue {
  public:
    // Builds the text from the right end of the buffer, then pads to eight columns with the sign
    // counted among them: 5 gives "00000005", -5 gives "-0000005". Longer values are not cut.
    explicit RegisterValue(std::int32_t value) {
        const bool negative = value < 0;
        auto magnitude = static_cast<std::uint32_t>(value);
        // Negated as unsigned, because the lowest value, -2147483648, has no positive counterpart
        // in 32 bits.
        if (negative) magnitude = 0u - magnitude;
        std::size_t first = sizeof text_;
        // A do loop, so that zero still yields one digit.
        do {
            text_[--first] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        const std::size_t width = sizeof text_ - 8;  // where eight columns start
        while (first > width + (negative ? 1 : 0)) text_[--first] = '0';
        if (negative) text_[--first] = '-';
        first_ = first;
    }
    // Points into this object. A temporary RegisterValue lasts to the end of the statement that
    // prints it, so its view must not be kept beyond that.
    std::string_view view() const { return {text_ + first_, sizeof text_ - first_}; }

  private:
    char text_[12];  // "-2147483648"
    std::size_t first_;
};

}  // namespace

ItemizedList::ItemizedList() : file_(std::tmpfile()) {}

void ItemizedList::write(std::string_view bytes) {
    // Counted before the error test, so the total includes bytes that are dropped after a failure.
    written_ += bytes.size();
    if (error_) return;
    memory_.append(bytes);
    // Without a file nothing is flushed and the whole list stays in memory.
    if (file_ && memory_.size() >= file_piece) write_pending();
}

// Needs an open file: both callers test file_ first. The buffer is emptied even when the write
// fails, since the error already marks the list as incomplete.
void ItemizedList::write_pending() {
    if (!error_ && !memory_.empty() &&
        std::fwrite(memory_.data(), 1, memory_.size(), file_.get()) != memory_.size())
        error_ = errno ? errno : EIO;
    memory_.clear();
}

void ItemizedList::start_reading() {
    memory_read_ = 0;
    if (!file_) return;
    write_pending();
    // The same stream was just written, and C requires a flush or a reposition before it may be
    // read.
    if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) {
        // The first error is kept, since it is the one that explains the later ones.
        if (!error_) error_ = errno ? errno : EIO;
    }
}

std::size_t ItemizedList::read(char* buf, std::size_t n) {
    if (!file_) {
        const std::size_t got = std::min(n, memory_.size() - memory_read_);
        std::copy_n(memory_.data() + memory_read_, got, buf);
        memory_read_ += got;
        return got;
    }
    // After a failed write or seek the list reads as empty, so the caller's loop ends normally and
    // only error() tells the difference.
    if (error_) return 0;
    const std::size_t got = std::fread(buf, 1, n, file_.get());
    if (got == 0 && std::ferror(file_.get())) error_ = EIO;
    return got;
}

void ItemizedList::close() {
    file_.reset();
    memory_.clear();
}

bool write_abend_section(ReportPage& page, const history::AbendRecord& record,
                         history::HistoryReader& reader, const std::tm& abend_local) {
    Section section(page, listing_title);
    section.start();
    // Kept in locals because the lines below borrow their views, the logged date twice.
    const DateText logged = long_date(abend_local, true);
    const DateText restored = long_date(platform::local_tm(record.restore_time), true);
    // The 2 matches the two LFs in the text; the same holds for the other calls that pass a count.
    section.line({"\r\n====> ABEND Logged      ", logged.view(), " <====\r\n"}, 2);
    section.line({"====> Server Restored   ", restored.view(), " <====\r\n"});
    section.line({"System halted ", logged.view(), "\r\n"});
    write_abend_line(page, record);
    // Finishes the line that write_abend_line left open.
    section.line({"(Error code ", RegisterValue(record.error_code).view(), ")\r\n"});
    section.line({"       OS Version: ", record.os_version_1, " ", record.os_version_2, " ",
                  record.os_version_3, "\r\n"});
    section.line({"       Running Process: ", record.running_process, " Process\r\n"});

    page.write("       Stack: ");
    for (std::size_t row = 0; row < record.stack_bytes.size(); row += 16) {
        // subspan needs 16 bytes from each row start, so the stack's size must be a multiple of
        // 16.
        page.write(stack_row(std::span(record.stack_bytes).subspan(row, 16)).view());
        // Ends the row and indents the next. After the last row the indent is left over, and the
        // CR LF that opens the next text closes it.
        section.line("\r\n              ");
    }

    section.line("\r\nPress \"Y\" to copy diagnostic image to diskette.  Otherwise\r\n", 2);
    section.line("Power off and back on to restart.\r\n\r\n", 2);
    section.line("====> OS Registers At Time Of ABEND <====\r\n");
    const struct {
        std::string_view label;  // 17 columns and ": "
        std::int32_t value;
    } registers[] = {
        {"Exception Number : ", record.exception_number},
        {"Error Code       : ", record.error_code},
        {"Info Flags       : ", record.info_flags},
        {"EDI              : ", record.edi},
        {"ESI              : ", record.esi},
        {"EBP              : ", record.ebp},
        {"ESP              : ", record.esp},
        {"EBX              : ", record.ebx},
        {"EDX              : ", record.edx},
        {"ECX              : ", record.ecx},
        {"EAX              : ", record.eax},
        {"EIP              : ", record.eip},
    };
    for (const auto& r : registers) section.line({r.label, RegisterValue(r.value).view(), "\r\n"});
    // Kept out of the table because a blank line follows it, which makes two lines to count.
    section.line({"EFLAGS           : ", RegisterValue(record.eflags).view(), "\r\n\r\n"}, 2);

    section.line("====> Active Screens At Time Of ABEND <====\r\n");
    std::string name;
    // A zero or negative count lists no screens.
    for (std::int32_t i = 0; i < record.screen_count; ++i) {
        const long long got = reader.read_screen_name(name);
        if (got < 0) return false;
        if (got == 0) break;
        // The string is reused, so each read must replace it, line end included.
        name += "\r\n";
        section.line(name);
    }
    section.line("\r\n\r\n", 2);
    section.line("====> Total Downtime, This ABEND <====\r\n");
    print_duration(page, history::downtime(record));
    section.eject();
    return true;
}

void write_itemized_entry(Sink& itemized, const history::AbendRecord& record,
                          const std::tm& abend_local) {
    itemized.write(short_stamp(abend_local).view());
    itemized.write("\r\n");
    write_abend_line(itemized, record);
    itemized.write("\r\nRunning Process: ");
    itemized.write(c_text(record.running_process));
    itemized.write(" Process\r\n");
    itemized.write("Total Downtime: ");
    print_duration(itemized, history::downtime(record));
    itemized.write("\r\n");
    itemized.write(equals_rule);
}

void write_summary_section(ItemizedList& itemized, ReportPage& page) {
    constexpr std::string_view title = summary_title;
    itemized.start_reading();
    // Set before the first line is counted, so the summary has its own page numbers.
    page.state().page_number = 1;
    count_report_lines(page, 0, title);
    print_centred(page, "Itemized Abend List", true);
    page.write(equals_rule);
    count_report_lines(page, 2, title);
    // What was read and not yet written stands at [start, end) of the buffer; a piece is taken
    // once it holds its LF or its 127 bytes, or the list has ended.
    std::array<char, 1 << 15> buf;
    std::size_t start = 0, end = 0;
    bool ended = false;
    for (;;) {
        const std::string_view rest(buf.data() + start, end - start);
        const std::string_view window = rest.substr(0, summary_piece_limit);
        std::size_t n = window.find('\n');
        if (n != std::string_view::npos) {
            // Takes the LF into the piece.
            ++n;
        } else if (window.size() == summary_piece_limit || (ended && !window.empty())) {
            // A 300-byte line goes out as 127, 127 and 46 bytes and counts as three lines. A line
            // of 127 bytes and its LF gives pieces of 127 and 1.
            n = window.size();
        } else if (!ended) {
            // Fewer than 127 bytes are left here, so after the move at least 32642 are free. The
            // read therefore never asks for 0 bytes, and a result of 0 can only mean the end or a
            // failure.
            std::memmove(buf.data(), rest.data(), rest.size());
            start = 0;
            end = rest.size();
            const std::size_t got = itemized.read(buf.data() + end, buf.size() - end);
            end += got;
            ended = got == 0;
            continue;
        } else {
            break;
        }
        page.write(rest.substr(0, n));
        count_report_lines(page, 1, title);
        start += n;
    }
    // Closing leaves the error in place, so the caller can still ask for it afterwards.
    itemized.close();
    eject_report_page(page, title);
}

}  // namespace vigilor::reports
