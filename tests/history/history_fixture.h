// Hand-made history files for the tests: entries built from records and screens, appended as
// raw bytes so that damaged files can be cut and patched at known offsets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/history_record.h"

namespace vigilor::history::testing {

inline AbendRecord make_record(std::string reason, std::int32_t screen_count = 0,
                               std::int32_t abend_time = 762638703) {
    AbendRecord r;
    r.server_name = "FS1";
    r.abend_time = abend_time;
    r.restore_time = abend_time + 600;
    r.abend_reason = std::move(reason);
    r.os_version_1 = "Novell NetWare v3.12";
    r.os_version_2 = "(250 user)";
    r.os_version_3 = "8/12/93";
    r.running_process = "Server 01";
    r.screen_count = screen_count;
    r.exception_number = 13;
    for (std::size_t i = 0; i < r.stack_bytes.size(); ++i)
        r.stack_bytes[i] = static_cast<std::uint8_t>(i);
    return r;
}

inline SavedScreen make_screen(std::string name, std::uint8_t fill = 'x') {
    SavedScreen s;
    s.screen_name = std::move(name);
    for (std::size_t i = 0; i < s.screen_image.size(); i += 2) {
        s.screen_image[i] = fill;
        s.screen_image[i + 1] = 0x1F;
    }
    return s;
}

class HistoryBytes {
  public:
    // Appends a record and its screens; the record's screen_count is written as it stands.
    HistoryBytes& entry(const AbendRecord& record, const std::vector<SavedScreen>& screens = {}) {
        auto rb = encode_record(record);
        bytes.insert(bytes.end(), rb.bytes().begin(), rb.bytes().end());
        for (const auto& s : screens) {
            auto sb = encode_screen(s);
            bytes.insert(bytes.end(), sb.begin(), sb.end());
        }
        return *this;
    }
    // An entry whose screen_count matches its screens, named "<reason>-<n>" from 0.
    HistoryBytes& entry_with_screens(std::string reason, int screens) {
        std::vector<SavedScreen> list;
        for (int i = 0; i < screens; ++i)
            list.push_back(
                make_screen(reason + "-" + std::to_string(i), static_cast<std::uint8_t>('0' + i)));
        return entry(make_record(std::move(reason), screens), list);
    }
    HistoryBytes& cut_to(std::size_t size) {
        bytes.resize(size);
        return *this;
    }
    void write(const std::filesystem::path& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace vigilor::history::testing
