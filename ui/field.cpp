/*
 * Gives each typed field its rules, from the first key to the stored value. line_accept() decides
 * on each key against the LineEdit's present text, line_commit() turns the finished text into the
 * field's value, and field_value_text() turns that value back into text for display. The number,
 * date and time helpers do the parsing and formatting. Nothing is kept here between calls: the
 * value lives in the Field and the text being edited in the LineEdit. A refused commit returns a
 * message and leaves the stored value as it was.
 */
#include "ui/field.h"

#include "platform/ascii_case.h"
#include "ui/field_date.h"
#include "ui/field_number.h"

namespace vigilor::ui {
namespace {

using platform::ascii_upper;

// Time fields take up to "12:59 PM" whatever the width the form gives them.
constexpr int time_max_chars = 8;
// A float is typed in its field's width, but never in fewer characters than a cost needs.
constexpr int float_min_chars = 15;

}  // namespace

// A nonzero `accept` replaces the defaults; it is not added to them.
int default_accept(const FieldSpec& spec) {
    if (spec.accept != 0) return spec.accept;
    if (spec.type == FieldType::list_box || (spec.type == FieldType::choice && spec.editable))
        return result_escape | result_insert | result_delete | result_enter;
    return result_escape | result_enter;
}

// A type added here also needs a case in line_max_chars(), line_accept() and line_commit(). Their
// defaults give a length of 0, refuse every key, and report success without storing anything.
bool is_line_field(FieldType type) {
    return type == FieldType::text || type == FieldType::integer || type == FieldType::floating ||
           type == FieldType::time || type == FieldType::date;
}

int line_max_chars(const Field& field) {
    switch (field.spec.type) {
        case FieldType::text:
            // max_length may exceed the width; the line then scrolls within the field.
            return field.spec.max_length > 0 ? field.spec.max_length : field.spec.width;
        case FieldType::integer:
            // Six characters hold the longest 16-bit value, "-32768".
            return field.spec.max_chars > 0 ? field.spec.max_chars : 6;
        case FieldType::floating:
            // A width of 10 still takes 15 characters; a width of 20 takes 20.
            return std::max(field.spec.width, float_min_chars);
        case FieldType::time:
            return time_max_chars;
        case FieldType::date:
            return date_max_chars;
        default:
            return 0;
    }
}

std::string field_value_text(const Field& field, const ClockFormat& clock) {
    switch (field.spec.type) {
        case FieldType::toggle:
            return field.toggle ? "\xFB" : " ";
        case FieldType::integer:
            return std::to_string(field.integer);
        case FieldType::floating:
            return format_float(field.floating);
        case FieldType::text:
        case FieldType::date:
            return field.text;
        case FieldType::time:
            return format_time_of_day(field.time, clock);
        case FieldType::choice:
            // An empty list or a `current` outside it shows as empty text; the test must come
            // before current_text().
            if (field.list.current >= 0 && field.list.current < field.list.count())
                return field.list.current_text();
            return {};
        default:
            return {};
    }
}

// Only decides; the line is not changed. The caller has to type the returned character, which may
// differ from the key in case.
std::optional<std::uint8_t> line_accept(const Field& field, const LineEdit& line, int key,
                                        const ClockFormat& clock) {
    // The key is tested before it is narrowed to char, so that a code outside the typed characters
    // cannot turn into a letter.
    if (!is_typed_character(key) || line.full()) return std::nullopt;
    auto ch = static_cast<char>(key);
    switch (field.spec.type) {
        case FieldType::text: {
            const std::string& text = line.text();
            // Only the character before the cursor counts, and only a blank ends a word: in "new
            // york" the 'y' is raised, in "new-york" it is not. The test for column 0 comes first
            // and keeps the index from going below zero.
            const bool word_start =
                line.cursor() == 0 || text[static_cast<std::size_t>(line.cursor() - 1)] == ' ';
            if (field.spec.text_case == TextCase::upper ||
                (field.spec.text_case == TextCase::capitalize && word_start))
                ch = ascii_upper(ch);
            return static_cast<std::uint8_t>(ch);
        }
        case FieldType::integer:
            // The whole resulting line is tested, because the place matters: '-' passes at the
            // start of "5" but not after it.
            if (!integer_text_allowed(line.with_typed(static_cast<std::uint8_t>(ch))))
                return std::nullopt;
            return static_cast<std::uint8_t>(ch);
        case FieldType::floating:
            // In "1.25" a digit typed at the end would be a third decimal and is refused; one
            // typed before the '.' passes.
            if (!float_text_allowed(line.with_typed(static_cast<std::uint8_t>(ch))))
                return std::nullopt;
            return static_cast<std::uint8_t>(ch);
        case FieldType::time:
            // Raised before the test, since time_char_allowed() expects upper case.
            ch = ascii_upper(ch);
            if (!time_char_allowed(ch, clock)) return std::nullopt;
            return static_cast<std::uint8_t>(ch);
        case FieldType::date:
            // Only the character is judged here. "2024-02-30" can be typed in full and is refused
            // by line_commit().
            if (!date_char_allowed(ch)) return std::nullopt;
            return static_cast<std::uint8_t>(ch);
        default:
            return std::nullopt;
    }
}

// A blank date is a value (no date), so it does not count as unreadable, in step with
// line_commit(). Other field types give false.
bool names_no_date_or_time(const Field& field, const std::string& text, const ClockFormat& clock) {
    if (field.spec.type == FieldType::date)
        return text.find_first_not_of(' ') != std::string::npos && !parse_date(text);
    if (field.spec.type == FieldType::time)
        return !parse_time_of_day(text, clock, field.time.second);
    return false;
}

// An empty result means success; a string is the message to show. Every parse and check comes
// before the assignment, which keeps the old value on refusal.
std::optional<std::string> line_commit(Field& field, const std::string& text,
                                       const ClockFormat& clock) {
    switch (field.spec.type) {
        case FieldType::text: {
            std::string value = text.substr(0, static_cast<std::size_t>(line_max_chars(field)));
            // The check sees the text after the cut, exactly as it would be stored.
            if (field.spec.check)
                if (auto refusal = field.spec.check(value)) return refusal;
            field.text = std::move(value);
            return std::nullopt;
        }
        case FieldType::date: {
            std::string value;
            // Blank text skips parsing and becomes an empty value, but still goes through the
            // field's check, which can thus refuse a missing date.
            if (text.find_first_not_of(' ') != std::string::npos) {
                const auto date = parse_date(text);
                if (!date) return date_range_message();
                value = format_date(*date);
            }
            if (field.spec.check)
                if (auto refusal = field.spec.check(value)) return refusal;
            field.text = std::move(value);
            return std::nullopt;
        }
        case FieldType::integer:
            if (auto value = parse_integer(text, field.spec.min, field.spec.max)) {
                field.integer = *value;
                return std::nullopt;
            }
            return integer_range_message(field.spec.min, field.spec.max);
        case FieldType::floating:
            if (auto value = parse_float(text)) {
                field.floating = *value;
                return std::nullopt;
            }
            return float_range_message();
        case FieldType::time:
            // The line shows no seconds, so the old ones are passed along: 16:39 typed over
            // 10:05:27 is stored as 16:39:27.
            if (auto value = parse_time_of_day(text, clock, field.time.second)) {
                field.time = *value;
                return std::nullopt;
            }
            return time_range_message(clock);
        default:
            return std::nullopt;
    }
}

}  // namespace vigilor::ui
