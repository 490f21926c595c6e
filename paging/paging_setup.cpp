#include "paging/paging_setup.h"

#include <cerrno>

#include "files/console_files.h"
#include "paging/help_topics.h"
#include "paging/paging_form.h"
#include "paging/paging_parameters.h"
#include "platform/dos_path.h"
#include "ui/input_line.h"
#include "ui/messages.h"
#include "ui/screen_scope.h"

namespace vigilor::paging {
namespace {

constexpr int path_room = 127;  // a 128-byte buffer with its terminator
constexpr const char* save_message = "Could Not Save Paging Parameters";
constexpr const char* not_profile_message = "Not A Paging Parameters File";
constexpr const char* cut_short_message = "This File Was Not Read Completely; It Will Not Be Saved";

}  // namespace

int run_paging_setup(ui::Kit& kit, const std::string& paging_file_path,
                     const files::ConsoleFiles& console_files,
                     std::vector<fs::path>* watched_histories) {
    auto watch = [watched_histories](std::optional<fs::path> history) {
        if (watched_histories && history) watched_histories->push_back(std::move(*history));
    };
    const std::vector<fs::path> guarded = files::guarded_files(console_files);
    std::string path = paging_file_path.substr(0, path_room);
    std::optional<fs::path> file;
    ProfileCheck found;
    // A path that names a file no profile may replace is refused at once, before any edit is
    // made in vain, a file of another kind in words of its own; the prompt comes back with what
    // was typed.
    while (true) {
        ui::InputSpec prompt;
        prompt.label = "Enter Path For VGPAGE.INI File : ";
        prompt.width = 75;
        prompt.max_length = path_room;
        int typed;
        {
            ui::ScreenScope scope(kit, {.help = help_topic::path_prompt});
            typed = ui::input_line(kit, prompt, path);
        }
        if ((typed & ui::input_escape) != 0 || path.empty()) return 0;
        // An unmapped volume names no file: the form starts from its initial values, and a
        // save there fails with the save's message.
        file = platform::resolve_dos_path(path);
        found = file ? check_profile_target(*file, guarded) : ProfileCheck{};
        if (found.target == ProfileTarget::not_profile)
            ui::show_message(kit, not_profile_message);
        else if (found.target == ProfileTarget::refused)
            ui::show_message(kit, save_message);
        else
            break;
    }
    // Said before the form opens, so that no edit is made in vain.
    if (found.target == ProfileTarget::cut_short) ui::show_message(kit, cut_short_message);

    return ui::run_new_form(
        kit, [&] { return build_paging_parameters_form(kit); },
        [&](ui::Form& form) {
            // A file that is there but cannot be read, or was not read to its end, is never
            // replaced by the form: its pagers would be lost unseen. One not read to its end shows
            // what was.
            if (found.target == ProfileTarget::profile ||
                found.target == ProfileTarget::cut_short) {
                kit.show_busy();
                watch(watched_history(found.profile));
                fill_paging_form(form, read_paging_parameters(found.profile));
                kit.hide_busy();
            }
            found.profile = Profile{};

            const int answer = form.run(ui::save_changes_check);
            if (answer <= 0 || (answer & ui::save_yes) == 0) return 0;

            kit.show_busy();
            // The save looks at the file again, as it finds it: what is there then is what it
            // replaces.
            const platform::Status saved =
                file && (found.target == ProfileTarget::absent ||
                         found.target == ProfileTarget::profile)
                    ? save_paging_parameters(*file, paging_parameters_of(form), guarded)
                    : platform::Status::failure(EACCES);
            kit.hide_busy();
            if (!saved) ui::show_message(kit, save_message);
            if (saved) watch(watched_history(Profile::read(*file)));
            return 0;
        },
        0);
}

}  // namespace vigilor::paging
