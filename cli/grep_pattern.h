// The pattern of vigilor-report's -g: a PCRE2 regular expression matched against each search
// part of an entry on its own (history/entry_search.h), the part converted from code page 437 to
// UTF-8, so that ^ and $ stand at the start and end of the part. Letter case is ignored unless
// asked for. Every match runs under a match limit and a depth limit, so that no pattern can
// hang a run: a match that reaches one counts as no match.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "history/entry_search.h"

namespace vigilor::cli {

class GrepPattern {
  public:
    // The pattern as typed (UTF-8). Empty when it does not compile, with PCRE2's message (and
    // where in the pattern) in `error`.
    static std::unique_ptr<GrepPattern> compile(std::string_view pattern, bool case_sensitive,
                                                std::string& error);
    ~GrepPattern();
    GrepPattern(const GrepPattern&) = delete;
    GrepPattern& operator=(const GrepPattern&) = delete;

    // Whether the pattern matches the CP437 text.
    bool matches(std::string_view cp437) const;
    // Whether it matches any of the parts.
    bool matches(const history::SearchParts& parts) const {
        return parts.any([this](std::string_view part) { return matches(part); });
    }

    static constexpr unsigned match_limit = 100000;
    static constexpr unsigned depth_limit = 1000;

  private:
    struct Code;
    explicit GrepPattern(std::unique_ptr<Code> code);
    std::unique_ptr<Code> code_;
    mutable std::string subject_;  // the part as UTF-8
};

}  // namespace vigilor::cli
