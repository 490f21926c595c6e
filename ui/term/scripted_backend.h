// The backend of the screen tests: keys come from a script, the presented screen is kept for
// reading back, the clock is set by the test, bells are counted. A script that runs out throws
// ScriptExhausted, so a screen that waits for more keys fails its test instead of hanging; a
// script that a screen read keys from and that still holds check steps when the backend goes
// ends the test program, so a check the screen never came to cannot pass unseen.
#pragma once

#include <ctime>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/term/backend.h"
#include "ui/term/key_codes.h"

namespace vigilor::ui {

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScriptedBackend : public Backend {
  public:
    explicit ScriptedBackend(std::initializer_list<int> keys = {});
    ~ScriptedBackend() override;
    ScriptedBackend(const ScriptedBackend&) = delete;
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    // Appends keys to the script.
    ScriptedBackend& keys(std::initializer_list<int> keys);
    ScriptedBackend& key(int key);
    // Each byte of a CP437 text as its typed key.
    ScriptedBackend& type(std::string_view cp437);
    // A step that runs when the kit asks for the next key, with the screen last presented.
    ScriptedBackend& check(std::function<void(const Screen&)> step);
    std::size_t keys_left() const;

    void present(const Screen& screen) override;
    int read_key(int timeout_ms) override;
    void discard_pending_keys() override {}  // scripted keys are keys to come, not waiting
    void bell() override { ++bells_; }
    std::time_t now() override { return now_; }
    std::int64_t monotonic_ms() override { return monotonic_ms_; }
    bool monochrome() const override { return monochrome_; }
    void set_mouse_reporting(bool on) override { mouse_reporting_ = on; }
    bool mouse_reporting() const { return mouse_reporting_; }

    const Screen& shown() const { return shown_; }
    int bells() const { return bells_; }
    void set_now(std::time_t t) { now_ = t; }
    void set_monotonic_ms(std::int64_t ms) { monotonic_ms_ = ms; }
    // How long the last read_key was asked to wait.
    int last_timeout_ms() const { return last_timeout_ms_; }
    void set_monochrome(bool on) { monochrome_ = on; }
    bool too_small() const override { return too_small_; }
    void set_too_small(bool on) { too_small_ = on; }

  private:
    struct Step {
        int key = key_none;
        std::function<void(const Screen&)> check;
    };
    std::deque<Step> script_;
    Screen shown_;
    int bells_ = 0;
    std::time_t now_ = 762624303;  // Wed Mar 02 1994 16:05:03 UTC
    std::int64_t monotonic_ms_ = 0;
    bool monochrome_ = false;
    bool mouse_reporting_ = false;
    bool too_small_ = false;
    bool read_from_ = false;
    int last_timeout_ms_ = -1;
};

}  // namespace vigilor::ui
