// "Setup Pager Options": the VGPAGE.INI path prompt, the paging parameters form over the file,
// and the save of the whole file when the user agrees.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "files/console_files.h"
#include "paging/help_topics.h"
#include "ui/kit.h"

namespace vigilor::paging {

// Offers `paging_file_path` (the console's constant default) at the prompt; a path typed there
// serves this run only. A path that leads to one of `console_files`, to something that is not a
// regular file, or to a file that is not a paging profile is refused with the save's message,
// and the prompt is shown again. The history the file read (or saved) names in its historyFile,
// the one the paging module watches, is added to `watched_histories` when it is given, so that
// the console's later reports never write over it. Always returns 0.
int run_paging_setup(ui::Kit& kit, const std::string& paging_file_path,
                     const files::ConsoleFiles& console_files = {},
                     std::vector<std::filesystem::path>* watched_histories = nullptr);

}  // namespace vigilor::paging
