// The save as the paging module's own tools did it, as a reference: delete the file, then write
// every value through profile_write_text and append the empty lines between the sections. The
// console's save must give the same bytes in one write.
#pragma once

#include <functional>
#include <string_view>

#include "paging/paging_parameters.h"

namespace vigilor::paging::testing {

struct KeyByKeyWriter {
    std::function<void(std::string_view section, std::string_view key, std::string_view value)>
        write_text;
    std::function<void()> append_blank_lines;
};

// The sequence of writes: 13 values, then 6 per pager, with the empty lines after [Modem],
// after [vgpage] and after every pager section.
void write_key_by_key(const PagingParameters& parameters, const KeyByKeyWriter& writer);

// A writer over a file: profile_write_text for the values, an append of CR LF CR LF.
KeyByKeyWriter profile_file_writer(const fs::path& path);

// Deletes the file and writes it key by key.
void save_key_by_key(const fs::path& path, const PagingParameters& parameters);

}  // namespace vigilor::paging::testing
