#include "shell/console.h"

#include <string>

#include "platform/product.h"

namespace vigilor::shell {
namespace {

// Shared state of one run; owned here and handed to the screens by reference.
struct ConsoleState {
    // The paging setup copies this default at every run; nothing writes it.
    const std::string paging_file_path = "SYS:\\VIGILOR\\VGPAGE.INI";
};

}  // namespace

ui::Identity console_identity() {
    ui::Identity id;
    id.program_title = platform::product_title;
    id.program_version = platform::product_version;
    id.short_name = platform::product_short_name;
    id.message_title = "<<< INFORM >>>";
    id.banner_1 = platform::copyright_line;
    id.banner_2 = platform::rights_line;
    return id;
}

void run_console(ui::Kit& kit) {
    ConsoleState state;
    MenuActions actions;
    (void)state;
    run_main_menu(kit, actions);
}

}  // namespace vigilor::shell
