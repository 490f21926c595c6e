// The terminal backend: the screen model drawn through ncurses with wide characters (CP437
// glyphs), CGA colours on the terminal's palette (plain attributes under NO_COLOR, mapped as a
// monochrome adapter maps them: blue on black underlined), only the cells that changed sent; key
// bytes read raw and decoded by the KeyDecoder. The terminal is restored by shut_down, by the
// destructor, and on SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals.
#pragma once

#include <bitset>
#include <memory>
#include <string>

#include "ui/term/backend.h"
#include "ui/term/key_decoder.h"

namespace vigilor::ui {

class NcursesBackend : public Backend {
  public:
    // nullptr with `error` set when there is no usable terminal or it is smaller than 80x25.
    static std::unique_ptr<NcursesBackend> start(std::string& error);
    ~NcursesBackend() override;
    NcursesBackend(const NcursesBackend&) = delete;
    NcursesBackend& operator=(const NcursesBackend&) = delete;

    void present(const Screen& screen) override;
    int read_key(int timeout_ms) override;
    void discard_pending_keys() override;
    void wake_on(int fd) override { wake_fd_ = fd; }
    void bell() override;
    std::time_t now() override;
    void shut_down() override;
    bool monochrome() const override { return monochrome_; }
    bool too_small() const override { return too_small_; }
    void set_mouse_reporting(bool on) override;

  private:
    NcursesBackend() = default;
    void draw_cell(int row, int col, const Cell& cell);
    void resize();
    void draw_too_small_notice();
    enum class Input { bytes_or_none, resize, woken };
    Input read_input(int timeout_ms);

    Screen shown_;
    bool shown_valid_ = false;
    bool active_ = false;
    bool mouse_on_ = false;
    bool monochrome_ = false;
    bool utf8_ = true;
    bool sixteen_colours_ = false;
    bool blink_ = false;
    bool bright_backgrounds_ = false;
    std::bitset<257> pairs_made_;  // the colour pairs given to curses so far (1 to 256)
    unsigned long underline_ = 0;  // what stands for underline without colours (attr_t)
    bool too_small_ = false;
    int cursor_visible_ = -1;
    int wake_fd_ = -1;
    KeyDecoder decoder_;
};

}  // namespace vigilor::ui
