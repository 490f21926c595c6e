// The profile kit: private-profile INI files (read an integer, read a text, write a text) with
// the rules the paging module relies on. A file is read once into a Profile, which answers every
// key of a load, so a huge or hand-edited file costs one pass instead of one pass per key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace vigilor::paging {

namespace fs = std::filesystem;

// The lines of one section (a view into its Profile, valid while the Profile lives). A missing
// section is an empty one: every key reads as its default.
class ProfileSection {
  public:
    ProfileSection() = default;
    explicit ProfileSection(std::string_view body) : body_(body) {}

    // The value text of a key (quotes kept, ";" ending an unquoted value, trailing blanks,
    // tabs, backspaces, CR and LF removed), or nothing when the key is missing.
    std::optional<std::string_view> value(std::string_view key) const;
    // The values of several keys in one pass over the section's lines: `out[i]` as value()
    // gives it for `keys[i]`. A loader asking for every key of a section reads its lines once.
    void values(std::span<const std::string_view> keys,
                std::span<std::optional<std::string_view>> out) const;
    std::int16_t read_int(std::string_view key, std::int16_t default_value) const;
    // At most size - 1 characters, as a C buffer of `size` bytes would hold.
    std::string read_text(std::string_view key, std::string_view default_text, int size) const;

  private:
    std::string_view body_;  // the lines after the header, up to the next "[" line
};

constexpr std::size_t profile_read_limit = 64u << 20;
// Section headers taken from one file: room for "Modem", "vgpage" and every pager section the
// paging module can count, twice over. A file of nothing but short headers would otherwise
// cost its index many times the file's own size in memory; a header past the limit ends the
// section before it, and it and everything after it read as missing.
constexpr std::size_t profile_section_limit = 65536;

// One parse of a profile file. Lines end with LF or CR LF. Section and key names are compared
// ignoring the case of a-z; only the first section of a name counts and the first matching key
// line inside it wins; a section runs to the next line that starts with "[".
class Profile {
  public:
    Profile() = default;
    static Profile parse(std::string_view text) { return adopt(std::string(text)); }
    // A file that cannot be read gives an empty profile: every read yields its default. Only
    // the first profile_read_limit bytes of a longer file are read.
    static Profile read(const fs::path& path);
    // The same from a file already open.
    static Profile read_from(const platform::ReadFile& file);

    // False when the file was not read to its end (a read failed, or it is larger than
    // profile_read_limit) or held more sections than profile_section_limit: what the profile
    // answers is then not all the file says, and a save from it would lose the rest.
    bool complete() const { return complete_; }
    // True when a section header (first of its name or not) has a name that `accept` takes.
    bool any_section(const std::function<bool(std::string_view name)>& accept) const;

    // The first section of the name; one look-up serves all the keys read from it.
    ProfileSection section(std::string_view name) const;

    // The same reads with the section named each time.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const {
        return this->section(section).value(key);
    }
    std::int16_t read_int(std::string_view section, std::string_view key,
                          std::int16_t default_value) const {
        return this->section(section).read_int(key, default_value);
    }
    std::string read_text(std::string_view section, std::string_view key,
                          std::string_view default_text, int size) const {
        return this->section(section).read_text(key, default_text, size);
    }

  private:
    struct Section {
        std::string_view header;  // the header line, for names that hold "]"
        std::string_view name;    // between "[" and the first "]"
        bool named = false;       // a header without "]" names nothing
        std::uint64_t hash = 0;   // of the name, letters folded
        std::string_view body;    // the lines after the header
    };
    static Profile adopt(std::string&& text);
    void index_sections();
    const Section* find_section(std::string_view name) const;

    // Held apart so that the views stay valid when a Profile moves.
    std::unique_ptr<const std::string> text_;
    std::vector<Section> sections_;
    // Open addressing over the first section of every name: section index + 1, 0 when empty.
    // Flat, so that tens of thousands of sections stay a few cache lines per look-up.
    std::vector<std::uint32_t> slots_;
    bool complete_ = true;
};

// Names as the profile rules compare them: only the letters a-z fold.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The number at the start of a value text: blanks skipped, an optional sign, then digits,
// accumulated in 16 bits as the paging module's arithmetic does. No number gives 0.
std::int16_t parse_profile_int(std::string_view text);

// The reading rules over a file path, each call reading the file anew.
std::int16_t profile_read_int(std::string_view section, std::string_view key,
                              std::int16_t default_value, const fs::path& path);
// Fills `buffer` with at most size - 1 characters and returns the length.
int profile_read_text(std::string_view section, std::string_view key, std::string_view default_text,
                      std::string& buffer, int size, const fs::path& path);

// The file text after making `key` in `section` hold `value`: the key line replaced (keeping a
// ";" comment), or added at the end of the section, or a new section added at the end. Every
// line is written with CR LF; other lines are copied as they stand.
std::string profile_rewrite(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

// Writes one key into the file, replacing the file whole. Returns 1 when an existing file was
// replaced, 0 when the file was created or nothing could be written (the old file is then left
// as it was).
int profile_write_text(std::string_view section, std::string_view key, std::string_view value,
                       const fs::path& path);

}  // namespace vigilor::paging
