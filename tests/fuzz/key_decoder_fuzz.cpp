// Key decoder: any bytes, arriving in any pieces at any times, give only key codes the kit
// knows, and nothing waits longer than the Esc delay once no more bytes come.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/keys.h"
#include "ui/term/key_decoder.h"

namespace {

bool known(int k) {
    if (k >= 0 && k <= 0xFF) return k != 0;
    switch (k) {
        case vigilor::ui::key_shift_tab:
        case vigilor::ui::key_f1:
        case vigilor::ui::key_f2:
        case vigilor::ui::key_f3:
        case vigilor::ui::key_f4:
        case vigilor::ui::key_f5:
        case vigilor::ui::key_f6:
        case vigilor::ui::key_f7:
        case vigilor::ui::key_f8:
        case vigilor::ui::key_f9:
        case vigilor::ui::key_f10:
        case vigilor::ui::key_home:
        case vigilor::ui::key_up:
        case vigilor::ui::key_pgup:
        case vigilor::ui::key_left:
        case vigilor::ui::key_right:
        case vigilor::ui::key_end:
        case vigilor::ui::key_down:
        case vigilor::ui::key_pgdn:
        case vigilor::ui::key_insert:
        case vigilor::ui::key_delete:
        case vigilor::ui::key_alt_f10:
        case vigilor::ui::key_ctrl_pgdn:
        case vigilor::ui::key_ctrl_pgup:
        case vigilor::ui::key_mouse_click:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The first byte of each piece tells its length and the milliseconds before it arrives.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vigilor::ui::KeyDecoder d;
    std::int64_t now = 0;
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t control = data[i++];
        const std::size_t n = std::min<std::size_t>(control & 0x0F, size - i);
        now += (control >> 4) * 20;
        d.feed(std::string_view(reinterpret_cast<const char*>(data + i), n), now);
        i += n;
        while (auto k = d.next(now))
            if (!known(*k)) std::abort();
    }
    now += vigilor::ui::KeyDecoder::escape_delay_ms;
    while (auto k = d.next(now))
        if (!known(*k)) std::abort();
    if (d.wait_ms(now) != -1) std::abort();
    return 0;
}
