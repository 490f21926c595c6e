// Results of file and record operations: success, or a failure with its errno.
// Expected failures are values, never exceptions; the screens decide what to show.
#pragma once

#include <utility>

namespace vigilor::platform {

struct Status {
    int error = 0;  // 0 on success, otherwise an errno value
    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
    static Status success() { return {}; }
    static Status failure(int e) { return Status{e ? e : -1}; }
};

template <class T>
struct Result {
    T value{};
    int error = 0;
    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
    static Result success(T v) { return Result{std::move(v), 0}; }
    static Result failure(int e) { return Result{T{}, e ? e : -1}; }
};

}  // namespace vigilor::platform
