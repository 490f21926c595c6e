// Turns the bytes a terminal sends into the kit's key codes: xterm, tmux/screen and linux
// console sequences, UTF-8 typing (printable CP437 characters only), and the Esc fallbacks for
// terminals that keep F-keys for themselves (Esc+digit = F-key, Esc+F10 = Alt+F10). A lone Esc
// is Escape once `escape_delay_ms` has passed without a byte that continues it. Time is given
// by the caller, so the decoder never waits or sleeps itself.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace vigilor::ui {

class KeyDecoder {
  public:
    // Long enough for a person to type Esc and a digit as one key, short enough that a lone
    // Escape still answers promptly.
    static constexpr std::int64_t escape_delay_ms = 250;

    // Bytes that arrived at `now_ms` (any monotonic millisecond clock).
    void feed(std::string_view bytes, std::int64_t now_ms);
    // The next decoded key, or nullopt when the waiting bytes do not make one yet.
    std::optional<int> next(std::int64_t now_ms);
    // Milliseconds until the waiting bytes become a key without more input (0: a key is ready;
    // -1: nothing waits).
    std::int64_t wait_ms(std::int64_t now_ms);
    void clear();

  private:
    void decode(std::int64_t now_ms);

    std::string pending_;
    std::deque<int> ready_;
    std::int64_t last_byte_ms_ = 0;
};

}  // namespace vigilor::ui
