// A test's own time zone, given as a POSIX rule (no zone database needed), and the caller's
// zone back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace vigilor::cli::testing {

class ZoneGuard {
  public:
    explicit ZoneGuard(const char* tz) {
        const char* old = std::getenv("TZ");
        if (old) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ZoneGuard() {
        if (old_.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", old_.c_str(), 1);
        ::tzset();
    }

  private:
    std::string old_;
};

}  // namespace vigilor::cli::testing
