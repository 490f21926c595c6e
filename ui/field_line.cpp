/*
 * Holds one line of text under edit and works out which part of it a narrow field shows. The
 * editing methods change only buffer_ and cursor_, keeping the cursor between 0 and the text's
 * length. The scroll offset and cursor column catch up in view(), which visible() also calls, so
 * cursor_column() is current only after one of these has run.
 */
#include "ui/field_line.h"

#include <algorithm>

#include "platform/wipe.h"

namespace vigilor::ui {

// While the text is at or over the limit, full() blocks typing: "-32768" with a limit of 5 must
// lose two characters before one can be typed.
void LineEdit::start(std::string text, int max_chars) {
    // A value longer than what may be typed (a program-set -32768 in five typed characters) is
    // edited whole: cutting it would change it when the edit only passes through.
    max_chars_ = std::max(max_chars, 0);
    buffer_ = std::move(text);
    cursor_ = static_cast<int>(buffer_.size());
    offset_ = 0;
    cursor_column_ = 0;
}

void LineEdit::start_in_place(std::string_view text, int max_chars) {
    max_chars_ = std::max(max_chars, 0);
    // Storage is taken before the text is copied in, and the text is cut to fit it, so later
    // typing up to the limit needs no larger block.
    buffer_.reserve(static_cast<std::size_t>(max_chars_) + 1);
    buffer_.assign(text.substr(0, static_cast<std::size_t>(max_chars_)));
    cursor_ = static_cast<int>(buffer_.size());
    offset_ = 0;
    cursor_column_ = 0;
}

// offset_ may stay stale, as the next view() of an empty line sets it to 0.
void LineEdit::clear() {
    buffer_.clear();
    cursor_ = 0;
}

void LineEdit::wipe() {
    // Must precede clear(), which drops the length but leaves the old bytes in storage.
    platform::wipe(buffer_);
    clear();
}

void LineEdit::act(LineAction action) {
    switch (action) {
        case LineAction::backspace:
            backspace();
            break;
        case LineAction::erase:
            erase();
            break;
        case LineAction::left:
            left();
            break;
        case LineAction::right:
            right();
            break;
        case LineAction::home:
            home();
            break;
        case LineAction::end:
            end();
            break;
    }
}

// Works on a copy and ignores the limit; line_accept() tests full() first.
std::string LineEdit::with_typed(std::uint8_t ch) const {
    std::string out = buffer_;
    out.insert(static_cast<std::size_t>(cursor_), 1, static_cast<char>(ch));
    return out;
}

void LineEdit::type(std::uint8_t ch) {
    if (full()) return;
    buffer_.insert(static_cast<std::size_t>(cursor_), 1, static_cast<char>(ch));
    ++cursor_;
}

void LineEdit::backspace() {
    if (cursor_ == 0) return;
    --cursor_;
    buffer_.erase(static_cast<std::size_t>(cursor_), 1);
}

void LineEdit::erase() {
    if (cursor_ < static_cast<int>(buffer_.size()))
        buffer_.erase(static_cast<std::size_t>(cursor_), 1);
}

void LineEdit::left() {
    cursor_ = std::max(cursor_ - 1, 0);
}
void LineEdit::right() {
    cursor_ = std::min(cursor_ + 1, static_cast<int>(buffer_.size()));
}
void LineEdit::home() {
    cursor_ = 0;
}
void LineEdit::end() {
    cursor_ = static_cast<int>(buffer_.size());
}

// With 20 characters, width 10 and the cursor at 20, the offset becomes 11 and the cursor column
// 9. Cut to 15 characters with the cursor at 15, the offset slides back to 6.
EditView scroll_edit_view(int size, int cursor, int width, int offset) {
    width = std::max(width, 1);
    size = std::max(size, 0);
    cursor = std::clamp(cursor, 0, size);
    if (size <= width) return EditView{0, std::min(cursor, width - 1)};
    offset = std::max(offset, 0);
    if (cursor < offset) offset = cursor;
    if (cursor >= offset + width) offset = cursor - width + 1;
    // Text deleted from the end lets the window slide back; a cursor after the end needs one
    // blank column.
    offset = std::min(offset, size - width + (cursor == size ? 1 : 0));
    return EditView{offset, cursor - offset};
}

EditView LineEdit::view(int width) {
    const EditView v =
        scroll_edit_view(static_cast<int>(buffer_.size()), cursor_, std::max(width, 1), offset_);
    // The offset is kept for the next call, so the window stays put while the cursor moves inside
    // it.
    offset_ = v.offset;
    cursor_column_ = v.cursor_column;
    return v;
}

std::string LineEdit::visible(int width) {
    width = std::max(width, 1);
    view(width);
    std::string out = buffer_.substr(std::min(static_cast<std::size_t>(offset_), buffer_.size()),
                                     static_cast<std::size_t>(width));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

}  // namespace vigilor::ui
