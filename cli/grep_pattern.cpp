/*
 * Compiles a UTF-8 pattern with PCRE2 and tests CP437 texts against it, converting each one to
 * UTF-8 first. Objects come from compile(), which returns one only when the pattern and its match
 * data and context all exist. Matching writes to a buffer and match data kept in the object, so
 * despite being const it must not run on one object from two threads at once.
 */
#include "cli/grep_pattern.h"

// Has to be defined before pcre2.h, which uses it to map its generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/cp437.h"

namespace vigilor::cli {

// Owns the PCRE2 handles. The free functions accept null, so a partly filled Code is released
// correctly when compile() returns early.
struct GrepPattern::Code {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    ~Code() {
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

GrepPattern::GrepPattern(std::unique_ptr<Code> code) : code_(std::move(code)) {}
// Defined here because unique_ptr needs the complete Code to delete it.
GrepPattern::~GrepPattern() = default;

std::unique_ptr<GrepPattern> GrepPattern::compile(std::string_view pattern, bool case_sensitive,
                                                  std::string& error) {
    auto code = std::make_unique<Code>();
    int number = 0;
    PCRE2_SIZE offset = 0;
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (!case_sensitive) options |= PCRE2_CASELESS;
    code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               options, &number, &offset, nullptr);
    if (!code->code) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(number, message, sizeof message) < 0) message[0] = 0;
        error = reinterpret_cast<const char*>(message);
        error += " at offset " + std::to_string(offset);
        return nullptr;
    }
    code->data = pcre2_match_data_create_from_pattern(code->code, nullptr);
    code->context = pcre2_match_context_create(nullptr);
    if (!code->data || !code->context) {
        error = "no memory for the pattern";
        return nullptr;
    }
    pcre2_set_match_limit(code->context, match_limit);
    pcre2_set_depth_limit(code->context, depth_limit);
    return std::unique_ptr<GrepPattern>(new GrepPattern(std::move(code)));
}

bool GrepPattern::matches(std::string_view cp437) const {
    subject_.clear();
    platform::append_cp437_as_utf8(subject_, cp437);
    // The subject is UTF-8 that the conversion made, so PCRE2 need not check it again.
    const int found =
        pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject_.data()), subject_.size(), 0,
                    PCRE2_NO_UTF_CHECK, code_->data, code_->context);
    // Negative results cover both no match and a reached limit.
    return found >= 0;
}

}  // namespace vigilor::cli
