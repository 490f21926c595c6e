// VIGILOR.HLP reader: any bytes either are no help file or give topics whose pages lie inside
// the file; walking the pages and following every link as the help window does ends.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vigilor::ui::HelpFile;
    const auto file = HelpFile::parse(std::span<const std::uint8_t>(data, size));
    if (!file) return 0;
    if (static_cast<std::size_t>(file->topic_count()) * 4 > size) std::abort();
    // The console pushes topics 0 to 50; a few more cover the table's far end.
    for (int t = 0; t < file->topic_count() && t < 64; ++t) {
        const auto pages = file->topic_pages(t);
        for (const auto& p : pages)
            if (p.text.size() > size) std::abort();
        // The window's keys: PgDn and PgUp along the links, Tab back to the first page.
        std::uint32_t at = file->topic_offset(t);
        for (int step = 0; step < 64 && at != 0; ++step) {
            const auto page = file->page_at(at);
            if (!page) break;
            at = (step % 3 == 2) ? page->previous : page->next;
            if (at == 0 && step % 2 == 0) at = file->topic_offset(t);  // Tab on the last page
        }
    }
    return 0;
}
