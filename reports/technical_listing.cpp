#include "reports/technical_listing.h"

#include <cerrno>
#include <charconv>
#include <span>

#include "reports/date_text.h"
#include "reports/duration_text.h"

namespace vigilor::reports {

namespace {

constexpr std::string_view equals_rule =
    "=============================================================================\r\n";
static_assert(equals_rule.size() == 77 + 2);

constexpr std::size_t summary_piece_limit = 127;

void write_abend_line(Sink& out, const history::AbendRecord& record) {
    print_to(out, "Abend: %s ", record.abend_reason.c_str());
    if (history::is_processor_exception(record)) out.write("Processor Exception ");
}

// "%.2X " for each byte of a row of the stack.
std::string stack_row(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string row;
    row.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        row += digits[b >> 4];
        row += digits[b & 15];
        row += ' ';
    }
    return row;
}

// "%08ld": reports hold thousands of register values, printf is too slow for them.
std::string register_value(std::int32_t value) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const char* first = digits + (value < 0 ? 1 : 0);
    const std::size_t sign = value < 0 ? 1 : 0;
    const std::size_t count = static_cast<std::size_t>(end - first);
    const std::size_t zeros = sign + count < 8 ? 8 - sign - count : 0;
    char text[24];
    std::size_t n = 0;
    if (sign) text[n++] = '-';
    for (std::size_t i = 0; i < zeros; ++i) text[n++] = '0';
    for (const char* p = first; p != end; ++p) text[n++] = *p;
    return std::string(text, n);
}

}  // namespace

ItemizedList::ItemizedList() : file_(std::tmpfile()) {}

void ItemizedList::write(std::string_view bytes) {
    written_ += bytes.size();
    if (!file_) {
        memory_.append(bytes);
        return;
    }
    if (error_) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        error_ = errno ? errno : EIO;
}

std::string ItemizedList::read_back() {
    if (!file_) return memory_;
    std::string text;
    if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) {
        if (!error_) error_ = errno ? errno : EIO;
        return text;
    }
    char buf[1 << 15];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_.get())) > 0) text.append(buf, n);
    if (std::ferror(file_.get()) && !error_) error_ = EIO;
    return text;
}

void ItemizedList::close() {
    file_.reset();
    memory_.clear();
}

void write_abend_section(ReportPage& page, const history::AbendRecord& record,
                         history::HistoryReader& reader) {
    Section section(page, listing_title);
    section.start();
    const std::string logged = long_date_text(record.abend_time);
    section.line({"\r\n====> ABEND Logged      ", logged, " <====\r\n"}, 2);
    section.line({"====> Server Restored   ", long_date_text(record.restore_time), " <====\r\n"});
    section.line({"System halted ", logged, "\r\n"});
    write_abend_line(page, record);
    section.line({"(Error code ", register_value(record.error_code), ")\r\n"});
    section.line({"       OS Version: ", record.os_version_1, " ", record.os_version_2, " ",
                  record.os_version_3, "\r\n"});
    section.line({"       Running Process: ", record.running_process, " Process\r\n"});

    page.write("       Stack: ");
    for (std::size_t row = 0; row < record.stack_bytes.size(); row += 16) {
        page.write(stack_row(std::span(record.stack_bytes).subspan(row, 16)));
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
    for (const auto& r : registers) section.line({r.label, register_value(r.value), "\r\n"});
    section.line({"EFLAGS           : ", register_value(record.eflags), "\r\n\r\n"}, 2);

    section.line("====> Active Screens At Time Of ABEND <====\r\n");
    std::string name;
    for (std::int32_t i = 0; i < record.screen_count; ++i) {
        if (reader.read_screen_name(name) <= 0) break;
        name += "\r\n";
        section.line(name);
    }
    section.line("\r\n\r\n", 2);
    section.line("====> Total Downtime, This ABEND <====\r\n");
    print_duration(page, history::downtime(record));
    section.eject();
}

void write_itemized_entry(Sink& itemized, const history::AbendRecord& record) {
    print_to(itemized, "%s\r\n", short_stamp_text(record.abend_time).c_str());
    write_abend_line(itemized, record);
    print_to(itemized, "\r\nRunning Process: %s Process\r\n", record.running_process.c_str());
    itemized.write("Total Downtime: ");
    print_duration(itemized, history::downtime(record));
    itemized.write("\r\n");
    itemized.write(equals_rule);
}

void write_summary_section(ItemizedList& itemized, ReportPage& page) {
    constexpr std::string_view title = summary_title;
    std::string text = itemized.read_back();
    page.state().page_number = 1;
    count_report_lines(page, 0, title);
    print_centred(page, "Itemized Abend List", true);
    page.write(equals_rule);
    count_report_lines(page, 2, title);
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t lf = rest.find('\n');
        std::size_t n = lf == std::string_view::npos ? rest.size() : lf + 1;
        if (n > summary_piece_limit) n = summary_piece_limit;
        page.write(rest.substr(0, n));
        count_report_lines(page, 1, title);
        rest.remove_prefix(n);
    }
    itemized.close();
    eject_report_page(page, title);
}

}  // namespace vigilor::reports
