#include "ui/term/scripted_backend.h"

#include <cstdio>
#include <cstdlib>

#include "ui/term/key_codes.h"

namespace vigilor::ui {

ScriptedBackend::ScriptedBackend(std::initializer_list<int> keys) {
    this->keys(keys);
}

ScriptedBackend::~ScriptedBackend() {
    std::size_t checks = 0;
    for (const auto& s : script_)
        if (s.check) ++checks;
    // A test that ran its screen in a child process (to act as another user) left the script to
    // the child: only a script this process read keys from is held to its checks.
    if (checks == 0 || !read_from_) return;
    std::fprintf(stderr, "ScriptedBackend: %zu check step(s) of the script were never reached\n",
                 checks);
    std::abort();
}

ScriptedBackend& ScriptedBackend::keys(std::initializer_list<int> keys) {
    for (int k : keys) key(k);
    return *this;
}

ScriptedBackend& ScriptedBackend::key(int key) {
    script_.push_back(Step{key, {}});
    return *this;
}

ScriptedBackend& ScriptedBackend::type(std::string_view cp437) {
    for (char c : cp437) key(static_cast<unsigned char>(c));
    return *this;
}

ScriptedBackend& ScriptedBackend::check(std::function<void(const Screen&)> step) {
    script_.push_back(Step{key_none, std::move(step)});
    return *this;
}

std::size_t ScriptedBackend::keys_left() const {
    std::size_t n = 0;
    for (const auto& s : script_)
        if (!s.check) ++n;
    return n;
}

void ScriptedBackend::present(const Screen& screen) {
    shown_ = screen;
}

int ScriptedBackend::read_key(int timeout_ms) {
    read_from_ = true;
    last_timeout_ms_ = timeout_ms;
    while (!script_.empty()) {
        Step step = std::move(script_.front());
        script_.pop_front();
        if (!step.check) return step.key;
        step.check(shown_);
    }
    throw ScriptExhausted("the key script ran out while the screen waited for a key");
}

}  // namespace vigilor::ui
