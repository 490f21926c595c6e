// The line editor behind the typed fields (text, integer, float, time of day): a buffer of at
// most max_chars characters with a cursor, seen through a window of the field's width that
// scrolls to keep the cursor in view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/key_tables.h"

namespace vigilor::ui {

// The window of a line being edited: where it starts in the text, and the cursor's column in it.
struct EditView {
    int offset = 0;
    int cursor_column = 0;
};

// The one scrolling rule of every edited line (form fields and the one-line input): the window
// moves no further than the cursor needs, never shows blanks past the text that could show text
// instead, and a text that fits starts at its first character; there a cursor after a text as
// wide as the window stands on its last character.
EditView scroll_edit_view(int size, int cursor, int width, int offset);

class LineEdit {
  public:
    // Starts on `text` with the cursor after its end; typing stops at max_chars characters.
    void start(std::string text, int max_chars);
    // The same on storage taken once for max_chars characters: the text never moves while it is
    // edited, so wipe() leaves no copy of it behind (hidden input). A longer text is cut.
    void start_in_place(std::string_view text, int max_chars);
    // Empties the line, its storage kept.
    void clear();
    // Overwrites the whole storage, then empties the line.
    void wipe();
    // Runs a row of line_edit_keys.
    void act(LineAction action);
    // The buffer as it would be with `ch` typed at the cursor (for the types' validators).
    std::string with_typed(std::uint8_t ch) const;
    bool full() const { return static_cast<int>(buffer_.size()) >= max_chars_; }
    void type(std::uint8_t ch);
    void backspace();
    void erase();  // the character under the cursor
    void left();
    void right();
    void home();
    void end();

    const std::string& text() const { return buffer_; }
    int cursor() const { return cursor_; }
    // The characters seen in a window of `width` columns, blank-padded, and the cursor's
    // column in it.
    std::string visible(int width);
    // The window alone, for a line that shows nothing of its text.
    EditView view(int width);
    int cursor_column() const { return cursor_column_; }

  private:
    std::string buffer_;
    int cursor_ = 0;
    int offset_ = 0;
    int cursor_column_ = 0;
    int max_chars_ = 0;
};

}  // namespace vigilor::ui
