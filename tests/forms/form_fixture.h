// A kit on the scripted backend with a small help file of its own, and the helpers the form
// tests share: key scripts written as texts and keys, and a look at the screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/form.h"
#include "ui/kit.h"
#include "ui/term/scripted_backend.h"

namespace vigilor::ui::testing {

// One entry of a key script: a key code, or a text typed byte by byte.
struct Keys {
    Keys(int key) : codes{key} {}  // NOLINT: a key reads as a key
    Keys(const char* text) {       // NOLINT: and a text as its typed bytes
        for (const char* p = text; *p; ++p) codes.push_back(static_cast<unsigned char>(*p));
    }
    std::vector<int> codes;
};

inline std::vector<int> keys(std::initializer_list<Keys> items) {
    std::vector<int> out;
    for (const auto& item : items) out.insert(out.end(), item.codes.begin(), item.codes.end());
    return out;
}

inline bool shows(const Screen& screen, std::string_view text) {
    for (int row = 0; row < screen_rows; ++row)
        if (screen.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// A help file in the kit's layout with a one-page text for every topic from 0 to 50, so that
// the topics the forms push are kept on the help stack as they are.
inline std::string write_help_file() {
    // One file per test process: ctest runs the cases side by side, and a file another case is
    // rewriting would be read half-written.
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("FORMS-" + std::to_string(::getpid()) + ".HLP");
    std::string bytes = "Form tests help\x1A";
    bytes += std::string("\x01\x23\xFA\x04\x01\x00", 6);
    const std::size_t d = bytes.size();
    constexpr int topics = 51;
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    bytes.resize(d + 2 + 4 * topics);
    put16(d, topics);
    for (int t = 0; t < topics; ++t) {
        const std::string text = "Help topic " + std::to_string(t);
        const std::size_t page = bytes.size();
        put32(d + 2 + 4 * static_cast<std::size_t>(t), static_cast<std::uint32_t>(page - d));
        bytes.resize(page + 24);
        bytes[page + 10] = 5;   // window height
        bytes[page + 11] = 30;  // window width
        put16(page + 22, static_cast<std::uint32_t>(text.size()));
        bytes += text;
    }
    std::ofstream(path, std::ios::binary) << bytes;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(::testing::TempDir()) /
                                    ("FORMS-" + std::to_string(::getpid()) + ".HLP"),
                                ec);
    });
    return path.string();
}

class FormFixture : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }

    // A fresh backend and kit, for each case of a table.
    void reset() {
        static const std::string help = write_help_file();
        kit.reset();
        backend = std::make_unique<ScriptedBackend>();
        Identity identity;
        identity.program_title = "Vigilor Console";
        identity.program_version = "v5.10";
        identity.short_name = "VIGILOR";
        identity.message_title = "<<< INFORM >>>";
        kit = std::make_unique<Kit>(*backend, identity, help);
    }

    void script(const std::vector<int>& codes) {
        for (int code : codes) backend->key(code);
    }

    std::unique_ptr<ScriptedBackend> backend;
    std::unique_ptr<Kit> kit;
};

// A field at a row of its own: prompt at column 1, data at column 20.
inline FieldSpec field_at(FieldType type, int row, int width = 10) {
    FieldSpec spec;
    spec.type = type;
    spec.prompt = "Field " + std::to_string(row);
    spec.prompt_row = row;
    spec.prompt_col = 1;
    spec.data_row = row;
    spec.data_col = 20;
    spec.width = width;
    return spec;
}

}  // namespace vigilor::ui::testing
