// The server screens of the demo history: what a NetWare file server's console, MONITOR,
// INSTALL and print-server screens looked like at the moment of an ABEND.
#pragma once

#include <string>
#include <string_view>

#include "history/history_record.h"

namespace vigilor::tools {

struct DemoServer {
    std::string name;
    std::string os_version_1, os_version_2, os_version_3;
    int connections;
    int cache_buffers;
};

// The system console: the last commands and messages, ending in the halt message.
history::SavedScreen console_screen(const DemoServer& server, const history::AbendRecord& abend,
                                    int variant);
// MONITOR's main screen: the server's statistics box and its option menu, in its colours.
history::SavedScreen monitor_screen(const DemoServer& server, int variant);
// INSTALL's option menu.
history::SavedScreen install_screen(const DemoServer& server);
// PSERVER's status screen of its printers.
history::SavedScreen print_server_screen(const DemoServer& server, int variant);

}  // namespace vigilor::tools
