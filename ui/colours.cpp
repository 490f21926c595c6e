#include "ui/colours.h"

namespace vigilor::ui {
namespace {

// Attributes: low nibble foreground, bits 4-6 background (CGA colours).
constexpr RoleColours make(std::uint8_t normal, std::uint8_t frame, std::uint8_t title,
                           std::uint8_t highlight, std::uint8_t marked,
                           std::uint8_t marked_highlight, std::uint8_t header,
                           std::uint8_t key_help, std::uint8_t input, std::uint8_t desktop) {
    return RoleColours{normal,           frame,  title,    highlight, marked,
                       marked_highlight, header, key_help, input,     desktop};
}

// White on blue windows with cyan frames and yellow titles, a grey bar for the highlight and
// for the key-help line; the lists and forms share it.
constexpr RoleColours blue_window =
    make(0x1F, 0x1B, 0x1E, 0x70, 0x1E, 0x74, 0x70, 0x70, 0x30, 0x17);
// Message boxes stand out in white on red.
constexpr RoleColours red_box = make(0x4F, 0x4E, 0x4E, 0x70, 0x4E, 0x74, 0x70, 0x70, 0x70, 0x17);

// Without colours: plain, bright and reverse, and for the fields bright blue on black, which a
// monochrome adapter shows underlined (as the terminal backend does): every field shows its
// extent, not only the highlighted one.
constexpr RoleColours mono = make(0x07, 0x07, 0x0F, 0x70, 0x0F, 0x7F, 0x70, 0x70, 0x09, 0x07);

}  // namespace

std::vector<RoleColours> colour_sets(bool monochrome) {
    if (monochrome) return {mono, mono, mono, mono, mono};
    return {blue_window, blue_window, red_box, blue_window, blue_window};
}

}  // namespace vigilor::ui
