// VIGILOR.CST reader: any file loads as its whole 38-byte records, each field read inside its
// record, and storing them gives back exactly the whole-record part of the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "costs/cost_file.h"
#include "tests/fuzz/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor::costs;
    const auto path = vigilor::fuzzing::scratch().write("VIGILOR.CST", data, size);
    auto loaded = load_cost_file(path);
    if (!loaded.ok() || loaded.value.size() != size / cost_record_size) std::abort();
    for (const auto& c : loaded.value) {
        if (c.description().size() > max_description_length) std::abort();
        // The row text of the manager's list, as wide as any value makes it.
        char row[128];
        std::snprintf(row, sizeof row, "%-25s     $%10.2f", c.description().c_str(),
                      static_cast<double>(c.peak_hour_cost()));
        volatile float sink = c.nonpeak_hour_cost();
        (void)sink;
    }
    auto bytes = encode_cost_records(loaded.value);
    if (bytes.size() != (size / cost_record_size) * cost_record_size) std::abort();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != data[i]) std::abort();
    return 0;
}
