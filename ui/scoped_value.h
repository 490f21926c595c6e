// A value set for as long as a block runs and given back on every way out of it, the exit
// request's unwinding included: the one way the kit restores its flags.
#pragma once

#include <utility>

namespace vigilor::ui {

template <typename T>
class ScopedValue {
  public:
    ScopedValue(T& target, T value) : target_(target), saved_(std::exchange(target, value)) {}
    ~ScopedValue() { target_ = saved_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

  private:
    T& target_;
    T saved_;
};

}  // namespace vigilor::ui
