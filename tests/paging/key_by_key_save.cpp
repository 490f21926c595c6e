/*
 * Produces a reference profile one key at a time, for byte comparison with the real save.
 * write_key_by_key fixes the order of values and empty lines and reaches the output only through
 * the two callbacks of its writer. profile_file_writer binds those callbacks to a path, and
 * save_key_by_key clears the path before running the sequence.
 */
#include "tests/paging/key_by_key_save.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "paging/profile.h"

namespace vigilor::paging::testing {

void write_key_by_key(const PagingParameters& p, const KeyByKeyWriter& w) {
    auto number = [](int n) { return std::to_string(n); };
    // Section names match in any letter case, so the "modem" writes below join the section this
    // first write creates, and its header keeps this spelling.
    w.write_text("Modem", "Com", number(p.com));
    w.write_text("modem", "baud", number(p.baud));
    w.write_text("modem", "data", number(p.data));
    w.write_text("modem", "parity", p.parity);
    w.write_text("modem", "stop", number(p.stop));
    w.write_text("modem", "Init", p.init);
    // The lines go to the end of the file, so this call must come after the section's last key and
    // before the next section's first.
    w.append_blank_lines();
    w.write_text("vgpage", "numeric", p.numeric);
    w.write_text("vgpage", "alpha", p.alpha);
    w.write_text("vgpage", "historyFile", p.history_file);
    w.write_text("vgpage", "abends", number(p.abends));
    w.write_text("vgpage", "frequency", number(p.frequency));
    w.write_text("vgpage", "errorlevel", number(p.errorlevel));
    w.write_text("vgpage", "pagers", number(static_cast<int>(p.pagers.size())));
    w.append_blank_lines();
    for (std::size_t i = 0; i < p.pagers.size(); ++i) {
        const PagerEntry& e = p.pagers[i];
        // Sections count from 1: pagers[0] becomes "Pager #1".
        const std::string section = "Pager #" + std::to_string(i + 1);
        w.write_text(section, "Name", e.pager_name);
        w.write_text(section, "Number", e.pager_number);
        w.write_text(section, "Switch", e.switch_number);
        w.write_text(section, "On", e.on_call_from);
        w.write_text(section, "Off", e.on_call_to);
        w.write_text(section, "days", e.on_call_days);
        w.append_blank_lines();
    }
}

KeyByKeyWriter profile_file_writer(const fs::path& path) {
    // Both lambdas hold their own copy of the path, so the writer may outlive the argument.
    return KeyByKeyWriter{[path](std::string_view s, std::string_view k, std::string_view v) {
                              profile_write_text(s, k, v, path);
                          },
                          [path] {
                              if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
                                  std::fputs("\r\n\r\n", f);
                                  std::fclose(f);
                              }
                          }};
}

void save_key_by_key(const fs::path& path, const PagingParameters& parameters) {
    std::error_code ec;
    // Old sections would otherwise keep their place and spelling. The error_code form does not
    // throw when the removal fails.
    fs::remove(path, ec);
    write_key_by_key(parameters, profile_file_writer(path));
}

}  // namespace vigilor::paging::testing
