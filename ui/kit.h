// The interface kit: the screen model with its header, windows with save-under, colour sets,
// the help-topic stack, the current list and its stack, the busy notice and the key loop every
// dialog reads its keys through. The dialogs are free functions over a kit in files of their own
// (ui/pick_list.h, ui/yes_no.h, ui/message_box.h, ui/input_line.h, ui/list_ops.h,
// ui/text_viewer.h), each a modal call with its own key loop. Alt+F10 asks the kit's exit question;
// on Yes it throws ExitRequest, which unwinds to main(): no screen catches it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/key_help.h"
#include "ui/key_tables.h"
#include "ui/keys.h"
#include "ui/list.h"
#include "ui/term/backend.h"
#include "ui/term/screen.h"

namespace vigilor::ui {

class HelpFile;

// What a screen has the key loop look after while it waits for that screen's key (the history
// list's watch of its file), never while a dialog opened over it waits: a descriptor whose
// readiness ends the wait at once (-1: none), when the next look is due by the backend's
// monotonic_ms(), and the look, run whenever a wait ends without a key; true when it changed
// what the screen shows, and get_key then gives key_redraw. A look is short: the key loop never
// waits for long work.
class KeyWait {
  public:
    virtual ~KeyWait() = default;
    virtual int fd() const = 0;
    virtual std::int64_t due_ms() const = 0;
    virtual bool look(std::int64_t now_ms) = 0;
};

// Identity texts handed to the kit at start (numbered as the shell numbers them).
struct Identity {
    std::string program_title;    // 0
    std::string program_version;  // 1
    std::string short_name;       // 2
    std::string message_title;    // 6
    std::string banner_1;         // copyright line
    std::string banner_2;         // rights-reserved line
};

// Colour roles; each colour set gives an attribute per role.
enum class Role {
    normal,     // window body
    frame,      // window frame
    title,      // window title
    highlight,  // highlighted row / current field
    marked,     // marked row
    marked_highlight,
    header,    // the three-row screen header
    key_help,  // the key-help line (its attribute in ColourSet::key_help)
    input,     // input field
    desktop,   // background below the header
};
constexpr int role_count = 10;
// A colour set: an attribute per role.
using RoleColours = std::array<std::uint8_t, role_count>;

// The colour sets, by what they draw (ui/colours.cpp holds their attributes).
enum class ColourSet { standard, key_help, message, pick_list, form };

// An open window: a frame with a title, drawn over the screen with its save-under.
struct Window {
    Rect rect;
    std::vector<Cell> saved;
    ColourSet colour_set = ColourSet::standard;
    bool over_clock = false;  // covers the header's clock, which then waits for it to close
};

class Kit {
  public:
    // Starts on a backend. The help file is looked up by name (current directory, PATH, next to
    // the executable, the installed data directory); a missing or unreadable one means no help,
    // silently. A title and version longer than 36 characters together are cut to 36 in the
    // header. Nothing is sent to the terminal until the first dialog or busy notice.
    Kit(Backend& backend, Identity identity, const std::string& help_file_name);
    ~Kit();
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    Backend& backend() { return backend_; }
    Screen& screen() { return screen_; }
    const Identity& identity() const { return identity_; }

    // Redraws the header clock and presents the screen.
    void refresh();
    // The key loop every dialog uses: refreshes the clock while waiting, shows help on F1,
    // asks the exit question on Alt+F10 (throws ExitRequest on Yes), redraws on resize.
    // F1 and Alt+F10 are consumed; the returned key is any other key. With a KeyWait its look
    // runs between keys (above).
    int get_key(KeyWait* wait = nullptr);

    // Colour sets.
    ColourSet colour_set() const { return colour_set_; }
    void select_colour_set(ColourSet set);
    std::uint8_t attr(Role role) const;
    std::uint8_t attr(ColourSet set, Role role) const;

    // Windows with save-under; close restores what the window covered.
    Window open_window(const Rect& rect, std::string_view title, ColourSet colour_set);
    void close_window(Window& window);
    // The rectangle of a window of the given outer size under the placement convention.
    Rect place(int centre_row, int centre_col, int rows, int cols) const;

    // The key-help line over the bottom row, and the variant it shows (plain before any), with
    // the words of the screen's own keys that show on it.
    void show_key_help(KeyHelp variant, std::span<const PickKey> screen_keys = {});
    KeyHelp key_help() const { return key_help_; }
    std::span<const PickKey> key_help_keys() const { return key_help_keys_; }

    // Busy notice: shown until the next window opens or hide_busy().
    void show_busy();
    void hide_busy();
    // Work under the busy notice tells how far it got (bytes done of the total). Once the work
    // has run for 0.3 s the notice shows the percentage, redrawn at most ten times a second;
    // shorter work shows the notice as it was. Cheap enough to be called for every record.
    void busy_progress(std::uint64_t done, std::uint64_t total);

    // Help topics: a stack of 25, and lists: one current list, a stack of 11 saved lists.
    // Screens push and pop both through a ScreenScope (ui/screen_scope.h), which pairs them on
    // every way out.
    void show_help();  // F1: the topic on top of the stack

    List& list() { return *current_list_; }

    // Test seam: make the next allocation of a kind fail (form creation, viewer buffer).
    enum class Alloc { form, viewer, row };
    void inject_alloc_failure(Alloc what) { alloc_failures_.push_back(what); }
    bool take_alloc_failure(Alloc what);

    // The help file the kit found and read (nullptr when there is none).
    const HelpFile* help_file() const { return help_.get(); }
    // The help-topic stack, bottom first.
    const std::vector<int>& help_stack() const { return help_stack_; }
    // The message box shown without waiting, while it is open (ui/message_box.h).
    std::optional<Window>& message_left_open() { return open_box_; }

  private:
    friend class ScreenScope;
    // A topic the help file does not hold is pushed as -1 (with a warning when the file is
    // present); a full stack drops its oldest topic, and an empty one pops nothing.
    void push_help(int topic);
    void pop_help();
    // Saves the current list and starts a new, empty one (sorted by the default comparison).
    void push_list();
    // Drops the current list and restores the last saved one.
    void pop_list();

    void draw_header();
    void draw_desktop();
    void exit_question();
    void show_help_page(std::uint32_t first_page);
    void show_help_keys();
    // A small box that stays until the next key.
    void notice(std::string_view text);
    void draw_busy(std::string_view text);

    Backend& backend_;
    Identity identity_;
    Screen screen_;
    ColourSet colour_set_ = ColourSet::standard;
    KeyHelp key_help_ = KeyHelp::plain;
    std::span<const PickKey> key_help_keys_;
    std::vector<RoleColours> colour_sets_;
    std::vector<int> help_stack_;
    std::unique_ptr<HelpFile> help_;
    std::vector<std::unique_ptr<List>> list_stack_;
    std::unique_ptr<List> base_list_;
    List* current_list_ = nullptr;
    std::optional<Window> busy_;
    std::int64_t busy_started_ms_ = 0;
    std::uint64_t busy_next_check_ = 0;          // bytes done before the clock is read again
    std::optional<std::int64_t> busy_drawn_ms_;  // when the percentage was last drawn
    std::optional<Window> open_box_;
    std::vector<Alloc> alloc_failures_;
    bool in_exit_question_ = false;
    bool in_help_ = false;
    bool in_notice_ = false;  // F1 then closes the notice instead of opening one over it
    int windows_over_clock_ = 0;
};

}  // namespace vigilor::ui
