// VIGILOR.CFG reader: any file content loads into the 142-byte buffer and every accessor reads
// inside it; saving what was loaded gives back the file's first 142 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/file_io.h"
#include "siteconfig/site_config.h"
#include "tests/fuzz/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor::siteconfig;
    const auto path = vigilor::fuzzing::scratch().write("VIGILOR.CFG", data, size);
    SiteConfig c;
    auto r = load_site_config(path, c);
    if (r.outcome != LoadOutcome::loaded) std::abort();
    volatile std::size_t sink = c.company_name().size() + c.administrator_name().size() +
                                c.company_name_for_form().size() +
                                c.administrator_name_for_form().size();
    sink =
        sink + static_cast<std::size_t>(c.peak_start().hour + c.peak_end().minute +
                                        c.onsite_start().second + c.onsite_end().hour +
                                        c.onsite_response_minutes() + c.offsite_response_hours());
    for (int d = -1; d <= 7; ++d) sink = sink + c.peak_day_checked(d) + c.onsite_day_checked(d);
    for (std::size_t i = 0; i < site_config_size; ++i) {
        std::uint8_t want = i < size ? data[i] : 0;
        if (c.bytes[i] != want) std::abort();
    }
    // What the form writes back keeps the bytes it never edits.
    SiteConfig edited = c;
    edited.set_company_name(c.company_name_for_form());
    edited.set_administrator_name(c.administrator_name_for_form());
    for (std::size_t i = 26; i < 50; ++i)
        if (edited.bytes[i] != c.bytes[i] || edited.bytes[i + 50] != c.bytes[i + 50]) std::abort();
    return 0;
}
