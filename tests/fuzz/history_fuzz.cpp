// ABEND.HST reader: any file is walked to its end in a bounded number of steps, every step
// moving forward; every listed entry can be walked to again and read again by its row (the same
// record, the same screens), and its texts, registers and saved screens are made without reading
// outside their fields. The plausibility rule walks any file to its end too, and a file it takes
// for a history lists records that keep the rule.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "history/abend_text.h"
#include "history/entry_digest.h"
#include "history/history_file.h"
#include "history/history_shape.h"
#include "tests/fuzz/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor::history;
    const auto path = vigilor::fuzzing::scratch().write("ABEND.HST", data, size);
    auto opened = HistoryReader::open_file(path);
    if (!opened.ok()) std::abort();
    HistoryReader& reader = opened.value;

    // Every step of the walk moves at least one record forward.
    const std::int64_t most = static_cast<std::int64_t>(size / record_size) + 1;
    std::vector<std::int64_t> indexes;
    std::vector<EntryRow> rows;
    std::uint64_t last_position = 0;
    reader.list_entries([&](std::int64_t index, const RecordBytes& record) {
        if (index != static_cast<std::int64_t>(indexes.size()) || index >= most) std::abort();
        if (index > 0 && reader.position() <= last_position) std::abort();
        last_position = reader.position();
        if (format_row_text(record).size() > row_text_limit) std::abort();
        indexes.push_back(index);
        rows.push_back(reader.current_row());
        return true;
    });
    if (reader.error() != 0) std::abort();

    for (std::int64_t index : indexes) {
        if (!reader.walk_to(index) || reader.current_index() != index) std::abort();
        AbendRecord record = reader.record();
        if (format_abend_message(record).empty()) std::abort();
        if (format_register_rows(record).size() != 13) std::abort();
        SavedScreen screen;
        std::string first_name;
        int screens = 0;
        while (reader.read_screen(screen) > 0) {
            if (screen.screen_name.size() > screen_name_size) std::abort();
            if (screens++ == 0) first_name = screen.screen_name;
            if (static_cast<std::uint64_t>(screens) * saved_screen_size > size + saved_screen_size)
                std::abort();
        }
        if (screens > 0) {
            reader.walk_to(index);
            if (!reader.find_screen(first_name, screen)) std::abort();
        }
        const EntryRow& row = rows[static_cast<std::size_t>(index)];
        if (reader.read_entry(row) != EntryCheck::same || reader.record() != record) std::abort();
        int again = 0;
        while (reader.read_screen(screen) > 0) ++again;
        if (again != screens) std::abort();
        // The whole entry's digest reads the same screens, and reads the same again.
        if (reader.read_entry(row) != EntryCheck::same) std::abort();
        int visited = 0;
        const auto whole =
            read_whole_entry(reader, whole_entry, [&visited](const SavedScreen&) { ++visited; });
        if (!whole || visited != screens || whole->length < row.length) std::abort();
        if (reader.read_entry(row) != EntryCheck::same ||
            read_whole_entry(reader, whole->length) != whole)
            std::abort();
    }
    if (reader.walk_to(static_cast<std::int64_t>(indexes.size()))) std::abort();

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    const bool history = reads_as_history(fd);
    ::close(fd);
    if (history && (indexes.empty() || !reader.walk_to(0))) std::abort();
    if (history) {
        for (std::int64_t index : indexes) {
            if (!reader.walk_to(index)) std::abort();
            const std::int32_t count = reader.record().screen_count;
            if (count < 0 || count > plausible_screen_limit) std::abort();
        }
    }
    return 0;
}
