/*
 * Paints the 80 by 25 text screens that go with the demo ABENDs: a console, a monitor, an install
 * menu and a print server page. Each builder makes a Painter, which blanks a SavedScreen in one
 * attribute, then draws frames, bars and text, later cells replacing earlier ones, and ends with
 * take, which moves the finished screen out. Where a builder has a variant, that number shifts
 * counters, states or choices, so screens differ without any randomness.
 */
#include "tools/mkdemo_history_screens.h"

#include <cstdio>
#include <vector>

#include "history/abend_text.h"

namespace vigilor::tools {

namespace {

using history::SavedScreen;

// CGA attributes of the screens below.
constexpr std::uint8_t console_grey = 0x07;
constexpr std::uint8_t console_bright = 0x0F;
constexpr std::uint8_t monitor_desk = 0x17;   // grey on blue
constexpr std::uint8_t monitor_box = 0x1F;    // white on blue
constexpr std::uint8_t monitor_title = 0x30;  // black on cyan
constexpr std::uint8_t monitor_bar = 0x70;    // black on grey
constexpr std::uint8_t monitor_pick = 0x4F;   // white on red
constexpr std::uint8_t monitor_value = 0x1E;  // yellow on blue

// Draws into a SavedScreen it owns. All drawing ends in put, which alone knows the layout of the
// image and drops cells outside the screen, so the other methods need no bounds checks.
class Painter {
  public:
    explicit Painter(std::string name, std::uint8_t attr) {
        screen_.screen_name = std::move(name);
        fill(0, 0, 25, 80, ' ', attr);
    }
    void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
        if (row < 0 || row >= 25 || col < 0 || col >= 80) return;
        // Two bytes per cell, row by row: row 5, column 5 has its character at (5 * 80 + 5) * 2 =
        // 810 and its attribute at 811.
        auto i = static_cast<std::size_t>((row * 80 + col) * 2);
        screen_.screen_image[i] = ch;
        screen_.screen_image[i + 1] = attr;
    }
    // Text that passes column 79 is cut off, not carried to the next row.
    void text(int row, int col, std::string_view t, std::uint8_t attr) {
        for (std::size_t i = 0; i < t.size(); ++i)
            put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(t[i]), attr);
    }
    // The division rounds down, so an odd spare cell falls on the right: 23 characters start at
    // column 28 and leave 29 after them.
    void centred(int row, std::string_view t, std::uint8_t attr) {
        text(row, (80 - static_cast<int>(t.size())) / 2, t, attr);
    }
    void fill(int row, int col, int rows, int cols, std::uint8_t ch, std::uint8_t attr) {
        for (int r = row; r < row + rows; ++r)
            for (int c = col; c < col + cols; ++c) put(r, c, ch, attr);
    }
    // A double-line frame with its inside filled, as MONITOR and INSTALL draw their windows.
    void frame(int row, int col, int rows, int cols, std::uint8_t attr) {
        // Blanks the whole area, border cells included, so a window's title and contents must be
        // drawn after its frame.
        fill(row, col, rows, cols, ' ', attr);
        for (int c = col + 1; c < col + cols - 1; ++c) {
            put(row, c, 0xCD, attr);
            put(row + rows - 1, c, 0xCD, attr);
        }
        for (int r = row + 1; r < row + rows - 1; ++r) {
            put(r, col, 0xBA, attr);
            put(r, col + cols - 1, 0xBA, attr);
        }
        put(row, col, 0xC9, attr);
        put(row, col + cols - 1, 0xBB, attr);
        put(row + rows - 1, col, 0xC8, attr);
        put(row + rows - 1, col + cols - 1, 0xBC, attr);
    }
    // The header bars every NetWare utility screen carries.
    void utility_header(const DemoServer& s, std::string_view utility) {
        fill(0, 0, 3, 80, ' ', monitor_title);
        text(0, 1, s.os_version_1 + " " + s.os_version_2 + " - " + s.os_version_3, monitor_title);
        text(1, 1, utility, monitor_title);
        std::string module = "NetWare 386 Loadable Module";
        // Set flush right with one blank cell at the edge: 27 characters start at column 52 and
        // end at 78.
        text(1, 79 - static_cast<int>(module.size()), module, monitor_title);
    }
    // Moves the screen out, so it has to be the last call on a Painter.
    SavedScreen take() { return std::move(screen_); }

  private:
    SavedScreen screen_;
};

// Puts a comma where the digits still to come are a multiple of three: in 11250 that is before the
// third digit, giving "11,250". The test i > 0 keeps 212 from starting with one.
std::string with_commas(int v) {
    std::string digits = std::to_string(v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Splits at each newline and keeps empty lines in between: "a\n\nb" gives "a", "" and "b". A
// newline at the very end adds no empty line, and an empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

}  // namespace

// Builds the console as a list of lines, earlier traffic first and the ABEND message last, then
// paints the end of that list, so the message stays in view when there is too much for one screen.
SavedScreen console_screen(const DemoServer& s, const history::AbendRecord& abend, int variant) {
    const std::string prompt = s.name + ":";
    std::vector<std::string> lines;
    const std::vector<std::vector<std::string>> histories = {
        {prompt + "load monitor", "Loading module MONITOR.NLM", "  NetWare 386 Console Monitor",
         "  Version 1.75     March 14, 1993", "  Copyright 1993 Novell, Inc.  All rights reserved.",
         prompt + "bind ipx to ne2000 net=2E", "IPX LAN protocol bound to Novell NE2000",
         prompt + "broadcast \"Backup starts at 11pm\"", prompt},
        {prompt + "load pserver PS_MAIN", "Loading module PSERVER.NLM",
         "  NetWare 386 Print Server", "  Version 1.28     June 28, 1993",
         "Auto-loaded Module CLIB.NLM", prompt + "mount all", "Mounting volume SYS",
         "Mounting volume VOL1", "  ** Volume VOL1 has 12 bad blocks relocated", prompt},
        {"12-04-96  3:17:44 am:    SERVER-3.12-27",
         "    Cache memory allocator out of available memory.",
         "12-04-96  3:18:02 am:    SERVER-3.12-28",
         "    Short term memory allocator is out of memory.",
         "    1 attempts to get more memory failed.",
         prompt + "set maximum alloc short term memory", prompt},
    };
    // The variant picks a history in turn, so 4 takes index 4 % 3 = 1. It must not be negative, as
    // the cast would make it a huge number.
    lines = histories[static_cast<std::size_t>(variant) % histories.size()];
    // Sets the message off from the history. The wrapping loop below tests at == 0 so that an
    // empty line still gets its row; a line of 170 characters becomes pieces of 80, 80 and 10.
    lines.push_back("");
    // The console wraps a long line onto the next.
    for (auto& l : split_lines(history::format_abend_message(abend)))
        for (std::size_t at = 0; at == 0 || at < l.size(); at += 80)
            lines.push_back(l.substr(at, 80));
    // The console scrolls: its last 25 lines are what stood on the screen.
    std::size_t first = lines.size() > 25 ? lines.size() - 25 : 0;
    Painter p("System Console", console_grey);
    for (std::size_t i = first; i < lines.size(); ++i) {
        // rfind with position 0 can only match at the start, which makes it a prefix test. The
        // wrapped rest of a highlighted line is tested by itself and so stays grey.
        bool halt = lines[i].rfind("System halted", 0) == 0 || lines[i].rfind("Abend:", 0) == 0;
        p.text(static_cast<int>(i - first), 0, lines[i], halt ? console_bright : console_grey);
    }
    return p.take();
}

SavedScreen monitor_screen(const DemoServer& s, int variant) {
    Painter p("Monitor Screen", monitor_desk);
    p.utility_header(s, "NetWare 386 Console Monitor");
    // Covers rows 4 to 14. The seven statistics on the left fill rows 7 to 13, so one more would
    // overwrite the bottom border.
    p.frame(4, 2, 11, 76, monitor_box);
    p.centred(4, " Information For Server " + s.name + " ", monitor_box);
    // The remainders keep the clock plausible for larger variants: 5 gives 38 days, 1 hour, 5
    // minutes and 25 seconds.
    char line[96];
    std::snprintf(line, sizeof line,
                  "File Server Up Time:  %d Days  %d Hours  %d Minutes  %d Seconds",
                  3 + variant * 7, (variant * 5) % 24, (variant * 13) % 60, (variant * 29) % 60);
    p.text(5, 5, line, monitor_box);
    struct Stat {
        const char* label;
        int value;
    };
    // In the first value % applies to the product, so utilization runs from 18 to 97; variant 4
    // gives 18 + 92 % 80 = 30. The cache total multiplies before dividing: 6000 buffers and
    // variant 2 give 4200 - 80 = 4120.
    const Stat left[] = {{"Utilization:", 18 + variant * 23 % 80},
                         {"Original Cache Buffers:", s.cache_buffers},
                         {"Total Cache Buffers:", s.cache_buffers * 7 / 10 - variant * 40},
                         {"Dirty Cache Buffers:", 3 + variant * 11},
                         {"Current Disk Requests:", variant % 4},
                         {"Packet Receive Buffers:", 100 + variant * 50},
                         {"Directory Cache Buffers:", 78 + variant * 6}};
    const Stat right[] = {{"Service Processes:", 4 + variant % 6},
                          {"Connections In Use:", s.connections - variant * 3},
                          {"Open Files:", 180 + variant * 37}};
    for (std::size_t i = 0; i < std::size(left); ++i) {
        int row = 7 + static_cast<int>(i);
        p.text(row, 5, left[i].label, monitor_box);
        std::string v = with_commas(left[i].value);
        // Values are aligned on the right and end at column 37: "4,120" starts at 33.
        p.text(row, 38 - static_cast<int>(v.size()), v, monitor_value);
    }
    for (std::size_t i = 0; i < std::size(right); ++i) {
        int row = 7 + static_cast<int>(i);
        p.text(row, 43, right[i].label, monitor_box);
        std::string v = with_commas(right[i].value);
        p.text(row, 74 - static_cast<int>(v.size()), v, monitor_value);
    }
    const char* options[] = {"Connection Information",   "Disk Information",
                             "LAN Information",          "System Module Information",
                             "Lock File Server Console", "File Open / Lock Activity",
                             "Resource Utilization",     "Exit"};
    p.frame(15, 24, 10, 32, monitor_box);
    p.centred(15, " Available Options ", monitor_box);
    int picked = variant % 8;
    for (int i = 0; i < 8; ++i) {
        std::uint8_t attr = i == picked ? monitor_pick : monitor_box;
        // The bar goes down before the label, which it would otherwise erase. Its 30 cells fill
        // the space between the borders at columns 24 and 55.
        if (i == picked) p.fill(16 + i, 25, 1, 30, ' ', attr);
        p.text(16 + i, 27, options[i], attr);
    }
    // Drawn last because the options window reaches down to row 24; the bar covers its bottom
    // border.
    p.fill(24, 0, 1, 80, ' ', monitor_bar);
    p.text(24, 1, "Esc=Exit    Enter=Select    F1=Help", monitor_bar);
    return p.take();
}

// Takes no variant: the second option is always the highlighted one, and only the header depends
// on the server.
SavedScreen install_screen(const DemoServer& s) {
    Painter p("Install Screen", monitor_desk);
    p.utility_header(s, "NetWare Server Installation");
    p.frame(8, 25, 9, 30, monitor_box);
    p.centred(8, " Installation Options ", monitor_box);
    const char* options[] = {"Disk Options", "Volume Options", "System Options", "Product Options",
                             "Exit"};
    for (int i = 0; i < 5; ++i) {
        std::uint8_t attr = i == 1 ? monitor_pick : monitor_box;
        if (i == 1) p.fill(10 + i, 26, 1, 28, ' ', attr);
        p.text(10 + i, 29, options[i], attr);
    }
    p.fill(24, 0, 1, 80, ' ', monitor_bar);
    p.text(24, 1, "Esc=Previous Menu    Enter=Select    F1=Help", monitor_bar);
    return p.take();
}

SavedScreen print_server_screen(const DemoServer& s, int variant) {
    Painter p("Print Server Console", monitor_desk);
    p.utility_header(s, "NetWare Print Server  PS_MAIN");
    const char* states[] = {"Printing job", "Waiting for job", "Out of paper", "Off-line"};
    for (int i = 0; i < 4; ++i) {
        // Lays four windows out two by two: printer 3 gets row 14 and column 41. The lower pair
        // ends at row 22, clear of the bar on row 24.
        int row = 4 + (i / 2) * 10, col = 2 + (i % 2) * 39;
        p.frame(row, col, 9, 37, monitor_box);
        char title[40];
        std::snprintf(title, sizeof title, " %d: LASER_%c ", i, 'A' + i);
        p.text(row, col + 2, title, monitor_box);
        p.text(row + 2, col + 2, "Status:", monitor_box);
        // Neighbouring printers show different states, and the variant rotates them: printer 2
        // with variant 3 takes index 5 % 4 = 1.
        p.text(row + 2, col + 12, states[(i + variant) % 4], monitor_value);
        p.text(row + 4, col + 2, "Queue:", monitor_box);
        p.text(row + 4, col + 12, i % 2 ? "ENG_Q" : "ACCT_Q", monitor_value);
        p.text(row + 6, col + 2, "Form:", monitor_box);
        p.text(row + 6, col + 12, "0, mounted", monitor_value);
    }
    p.fill(24, 0, 1, 80, ' ', monitor_bar);
    p.text(24, 1, "Press ESC for the next page of printers", monitor_bar);
    return p.take();
}

}  // namespace vigilor::tools
