// The technical part of a report: one section per ABEND (the halt text as the server printed
// it, the registers, the saved screens' names and the downtime), and the itemized summary made
// from five lines per ABEND collected during the pass.
#pragma once

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "history/history_file.h"
#include "reports/page_model.h"
#include "reports/report_sink.h"

namespace vigilor::reports {

constexpr std::string_view listing_title = "ABEND History Listing";
constexpr std::string_view summary_title = "ABEND History Summary";

// The itemized list: a temporary file, deleted when it is closed. Should the host give no
// temporary file, the lines are kept in memory instead, so the summary is never lost.
class ItemizedList : public Sink {
  public:
    ItemizedList();
    void write(std::string_view bytes) override;
    int error() const override { return error_; }
    std::uint64_t bytes_written() const override { return written_; }
    // Reading back, from the start: start_reading(), then read() until it gives 0 (the end, or
    // a failed read, which error() then tells).
    void start_reading();
    std::size_t read(char* buf, std::size_t n);
    // Closes (and so deletes) the file.
    void close();

  private:
    // The lines go to the file in pieces of this size (the rest waits in `memory_`).
    static constexpr std::size_t file_piece = 1 << 18;
    void write_pending();

    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::string memory_;
    std::size_t memory_read_ = 0;  // without a file: how much of `memory_` was read back
    int error_ = 0;
    std::uint64_t written_ = 0;
};

// `reader` stands at the entry's first saved screen; the section lists their names from it.
// An entry whose screens end early (a damaged count, a cut-off file) lists those that are
// there. A failed read of a name is not the end of the screens: the section stops there and
// returns false (the reader's error() has the errno), so that no report lists a name as blank.
// Both take the local time of the record's abend time already converted: the pass converts it
// once for all the texts of an entry.
bool write_abend_section(ReportPage& page, const history::AbendRecord& record,
                         history::HistoryReader& reader, const std::tm& abend_local);
void write_itemized_entry(Sink& itemized, const history::AbendRecord& record,
                          const std::tm& abend_local);
// Copies the list, paged, in pieces of at most 127 bytes (a line and its LF, or the first 127
// bytes of a longer line), then closes the list. The list is read a buffer at a time: a report
// of many entries holds no more of it in memory than of a few.
void write_summary_section(ItemizedList& itemized, ReportPage& page);

}  // namespace vigilor::reports
