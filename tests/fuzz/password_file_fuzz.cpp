// Unload password reader and the scramble addend setting: any file content gives a stored
// password of at most 127 characters; any setting text is either refused with a message or an
// addend that keeps typed characters off the bytes that would end the line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "password/password_file.h"
#include "tests/fuzz/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor::password;
    const std::string text(reinterpret_cast<const char*>(data), size);

    auto setting = parse_addend_setting(text.c_str());
    if (setting.addend.has_value() == !setting.problem.empty()) std::abort();
    if (setting.addend && !addend_is_safe(*setting.addend)) std::abort();

    const std::uint8_t addend = size ? data[0] : default_scramble_addend;
    const auto path = vigilor::fuzzing::scratch().write("VIGILOR.BIN", data, size);
    const std::string stored = read_stored_password(path, addend).value();
    if (stored.size() > max_password_length) std::abort();
    if (stored != decode_stored_password(text, addend)) std::abort();
    // What the console writes for a password it reads back the same.
    if (setting.addend) {
        std::string typed;
        for (char c : stored) {
            auto b = static_cast<std::uint8_t>(c);
            if (c == ' ')
                typed.push_back('_');
            else if ((b > 0x20 && b < 0x7F) || b >= 0x80)
                typed.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
        }
        if (decode_stored_password(scramble(typed, *setting.addend), *setting.addend) != typed)
            std::abort();
    }
    return 0;
}
