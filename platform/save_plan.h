// How a save goes, decided in one step for a whole-buffer save and a streamed output alike: the
// path resolved (links checked as platform/safe_open.h says) and put to the caller's check, the
// kind of file and its write bits, the old file opened and its status taken, and what a
// replacement by rename could keep of it.
//
// A file that does not exist yet is created through a temporary file. An existing one is
// replaced by rename (a temporary file next to it, given its owner, group, extended attributes
// and mode) only when the directory may be written, the new file can be given all of that, the
// file has one link, and the program runs as root or as the file's owner. Otherwise the plan is
// to rewrite it in place, and says what a rename would lose. A file without write bits is
// refused (EACCES), for root too.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/fd.h"
#include "platform/safe_open.h"
#include "platform/temp_file.h"

namespace vigilor::platform {

// A caller's own rule about which file it may write (the guard of a typed path): called with the
// resolved file, or its missing name, before anything is written; a nonzero errno refuses the
// save. The file written is the one checked, never one put at its name meanwhile.
using SaveCheck = std::function<int(const WritePath&)>;

enum class SaveWay { create, replace, in_place };

struct SavePlan {
    SaveWay way = SaveWay::create;
    WritePath where;
    TempFile temp;           // create and replace: the file the new bytes go to
    Fd file;                 // replace and in_place: the old file, open for writing
    bool readable = false;   // `file` may be read too (its old bytes kept for an undo)
    struct stat old {};      // replace and in_place: the old file's status
    const char* loses = "";  // in_place: what a rename would lose, in words
    int error = 0;           // why no save can be made (no way then)
    std::string reason;      // the same in words for a message, when the errno says too little
};

SavePlan plan_save(const std::filesystem::path& path, mode_t new_file_mode, const SaveCheck& check);

}  // namespace vigilor::platform
