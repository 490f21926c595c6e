#include "ui/field_line.h"

#include <algorithm>

namespace vigilor::ui {

void LineEdit::start(std::string text, int max_chars) {
    // A value longer than what may be typed (a program-set -32768 in five typed characters) is
    // edited whole: cutting it would change it when the edit only passes through.
    max_chars_ = std::max(max_chars, 0);
    buffer_ = std::move(text);
    cursor_ = static_cast<int>(buffer_.size());
    offset_ = 0;
}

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

std::string LineEdit::visible(int width) {
    width = std::max(width, 1);
    if (cursor_ < offset_) offset_ = cursor_;
    if (cursor_ >= offset_ + width) offset_ = cursor_ - width + 1;
    std::string out = buffer_.substr(std::min(static_cast<std::size_t>(offset_), buffer_.size()),
                                     static_cast<std::size_t>(width));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

}  // namespace vigilor::ui
