#include "paging/paging_setup.h"

#include <cerrno>

#include "paging/help_topics.h"
#include "paging/paging_form.h"
#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "ui/messages.h"
#include "ui/screen_scope.h"

namespace vigilor::paging {
namespace {

constexpr int path_room = 127;  // a 128-byte buffer with its terminator

}  // namespace

int run_paging_setup(ui::Kit& kit, const std::string& paging_file_path) {
    std::string path = paging_file_path.substr(0, path_room);
    ui::InputSpec prompt;
    prompt.label = "Enter Path For VGPAGE.INI File : ";
    prompt.width = 75;
    prompt.max_length = path_room;
    int typed;
    {
        ui::ScreenScope scope(kit, {.help = help_topic::path_prompt});
        typed = kit.input_line(prompt, path);
    }
    if ((typed & ui::input_escape) != 0 || path.empty()) return 0;

    auto form = build_paging_parameters_form(kit);
    if (!form) {
        ui::show_message(kit, "Could Not Create Form");
        return 0;
    }
    // An unmapped volume names no file: the form starts from its initial values, and a save
    // there fails with the save's message.
    const auto file = platform::resolve_dos_path(path);
    bool unreadable = false;
    if (file && platform::file_exists(*file)) {
        kit.show_busy();
        // A file that is there but cannot be read (no read right, not a regular file) shows the
        // initial values and is never replaced by them: its pagers would be lost unseen.
        unreadable = !platform::ReadFile::open(*file);
        if (!unreadable) fill_paging_form(*form, load_paging_parameters(*file));
        kit.hide_busy();
    }

    const int answer = form->run(ui::save_changes_check);
    if (answer <= 0 || (answer & ui::save_yes) == 0) return 0;

    kit.show_busy();
    const platform::Status saved = !file ? platform::Status::failure(ENOENT)
                                   : unreadable
                                       ? platform::Status::failure(EACCES)
                                       : save_paging_parameters(*file, paging_parameters_of(*form));
    kit.hide_busy();
    if (!saved) ui::show_message(kit, "Could Not Save Paging Parameters");
    return 0;
}

}  // namespace vigilor::paging
