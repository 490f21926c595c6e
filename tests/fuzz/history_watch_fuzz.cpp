// The console's watch of a growing history: a file listed when it held the input's first part
// (the first byte says how much) and grown in place to the whole input, as the server module
// appends, is never taken for a replaced one; every entry the watch counts and reads is a
// complete entry at the place and with the row that a walk of the whole file gives it, as is a
// listed fragment that became whole; and the count is what is then read.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "history/history_file.h"
#include "history/history_watch.h"
#include "tests/fuzz/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor::history;
    if (size == 0) return 0;
    // The poll's way: the inotify instance of the inotify way is the only difference.
    ::setenv("VIGILOR_FOLLOW_POLL", "1", 1);
    const std::size_t file_size = size - 1;
    const std::size_t first = file_size * data[0] / 255;
    const std::uint8_t* bytes = data + 1;
    const auto path = vigilor::fuzzing::scratch().write("ABEND.HST", bytes, first);

    ListedHistory listed;
    {
        auto opened = HistoryReader::open_file(path);
        if (!opened.ok()) std::abort();
        HistoryReader& walk = opened.value;
        listed.identity = walk.identity();
        walk.list_entries([&](std::int64_t, const RecordBytes& record) {
            listed.note(walk.current_row(), record);
            return true;
        });
        if (walk.error() != 0) std::abort();
        listed.entries = walk.next_index();
        listed.size = first;
    }
    HistoryWatch watch(path, listed, 0);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) std::abort();
    if (file_size > first &&
        ::write(fd, bytes + first, file_size - first) != static_cast<ssize_t>(file_size - first))
        std::abort();
    ::close(fd);

    // Looked at once the file stopped growing long enough for a short last entry to count.
    for (std::int64_t now : {0, 10000, 10000, 20000}) watch.check(now);
    if (watch.changed()) std::abort();
    const std::int64_t counted = watch.new_entries();

    std::vector<EntryRow> walked;
    {
        auto opened = HistoryReader::open_file(path);
        if (!opened.ok()) std::abort();
        opened.value.list_entries([&](std::int64_t, const RecordBytes&) {
            walked.push_back(opened.value.current_row());
            return true;
        });
    }
    std::int64_t taken = 0;
    if (watch.read_new(
            20000,
            [&](const RecordBytes&, const EntryRow& row) {
                if (row.index < 0 || row.index >= static_cast<std::int64_t>(walked.size()) ||
                    walked[static_cast<std::size_t>(row.index)] != row || row.length != record_size)
                    std::abort();
                if (row.index != listed.entries + taken) std::abort();
                ++taken;
            },
            // A listed fragment now whole: the walk's row of its index, read at the same place.
            [&](const RecordBytes&, const EntryRow& before, const EntryRow& row) {
                if (!listed.last || before != *listed.last || row.index != before.index ||
                    row.offset != before.offset || row.length != record_size ||
                    row.index >= static_cast<std::int64_t>(walked.size()) ||
                    walked[static_cast<std::size_t>(row.index)] != row)
                    std::abort();
            }) != 0)
        std::abort();
    if (taken != counted || watch.changed() || watch.new_entries() != 0) std::abort();
    // Nothing more to read until the file grows again.
    watch.check(30000);
    if (watch.changed() || watch.new_entries() != 0) std::abort();
    return 0;
}
