// A test's own locale for the texts it reads (LC_ALL, LC_CTYPE and LANG as given, an empty value
// unset), and the caller's back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vigilor::cli::testing {

class LocaleGuard {
  public:
    LocaleGuard(const char* lc_all, const char* lc_ctype, const char* lang) {
        set("LC_ALL", lc_all, 0);
        set("LC_CTYPE", lc_ctype, 1);
        set("LANG", lang, 2);
    }
    ~LocaleGuard() {
        const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
        for (int i = 0; i < 3; ++i) {
            if (old_[i])
                ::setenv(names[i], old_[i]->c_str(), 1);
            else
                ::unsetenv(names[i]);
        }
    }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

  private:
    void set(const char* name, const char* value, int i) {
        if (const char* old = std::getenv(name)) old_[i] = old;
        if (*value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> old_[3];
};

}  // namespace vigilor::cli::testing
