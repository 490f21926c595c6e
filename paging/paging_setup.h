// "Setup Pager Options": the VGPAGE.INI path prompt, the paging parameters form over the file,
// and the save of the whole file when the user agrees.
#pragma once

#include <string>

#include "paging/help_topics.h"
#include "ui/kit.h"

namespace vigilor::paging {

// Offers `paging_file_path` (the console's constant default) at the prompt; a path typed there
// serves this run only. Always returns 0.
int run_paging_setup(ui::Kit& kit, const std::string& paging_file_path);

}  // namespace vigilor::paging
