// DOS path resolution and the link-safe resolution for writing, over typed path text against a
// small fixed tree: directories in mixed case, names that differ only in case, a link to a
// directory, a dangling link and a link loop. Any text resolves or is refused, never a crash or a
// hang; a mapped volume's path stays under the volume's directory as written; a resolution for
// writing ends on a plain name inside the directory it opened.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_path.h"
#include "platform/safe_open.h"

namespace {

namespace fs = std::filesystem;

struct Tree {
    fs::path root;
    Tree() {
        std::string templ = (fs::temp_directory_path() / "vigilor-fuzz-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        root = templ;
        fs::create_directories(root / "VIGILOR" / "Reports");
        fs::create_directories(root / "vigilor");
        fs::create_directories(root / "SYSTEM");
        std::ofstream(root / "VIGILOR" / "ABEND.HST") << "x";
        std::ofstream(root / "VIGILOR" / "abend.hst") << "y";
        std::ofstream(root / "SYSTEM" / "VIGILOR.BIN") << "z";
        fs::create_directory_symlink("VIGILOR", root / "LINKDIR");
        fs::create_symlink("missing", root / "DANGLING");
        fs::create_symlink("LOOP", root / "LOOP");
        ::setenv("VIGILOR_VOLUME_SYS", root.c_str(), 1);
        ::unsetenv("VIGILOR_VOLUME_DATA");
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Tree& tree() {
    static Tree t;
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor::platform;
    const Tree& t = tree();
    // Typed paths are short; longer ones only slow the run without reaching anything new.
    if (size > 512) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) return 0;  // no C string carries one
    // Relative paths are taken inside the tree, never from wherever the fuzzer runs.
    if (::chdir(t.root.c_str()) != 0) std::abort();

    auto host = resolve_dos_path(text);
    auto again = resolve_dos_path(text);
    if (host.has_value() != again.has_value() || (host && *host != *again)) std::abort();
    const bool sys = text.size() >= 4 && (text[0] == 's' || text[0] == 'S') &&
                     (text[1] == 'y' || text[1] == 'Y') && (text[2] == 's' || text[2] == 'S') &&
                     text[3] == ':';
    if (sys) {
        if (!host) std::abort();
        if (host->string().rfind(t.root.string(), 0) != 0) std::abort();
    }
    if (!host) return 0;

    LinkRefusal why = LinkRefusal::none;
    auto where = resolve_for_write(*host, why);
    if (where) {
        const auto& w = where.value;
        if (w.name.empty() || w.name == "." || w.name == ".." ||
            w.name.find('/') != std::string::npos || !w.dir.valid())
            std::abort();
        if (why != LinkRefusal::none) std::abort();
    } else if (why != LinkRefusal::none && where.error != EACCES && where.error != ENOENT) {
        std::abort();
    }
    return 0;
}
