// VIGILOR.HLP as the kit reads it: a text header ended by 0x1A, the signature 01 23 FA 04 01 00
// within the first 410 bytes, then at D a 16-bit topic count, one 32-bit offset per topic
// (from D, 0 = no text), and pages of a 20-byte header (next and previous page offsets, window
// height and width), a 16-bit word, a 16-bit text length and the CP437 text. Every offset,
// count and length is checked against the file: a damaged file reads as far as it is sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vigilor::ui {

struct HelpPage {
    std::uint32_t offset = 0;  // of this page, from D
    std::uint32_t next = 0;    // 0: none
    std::uint32_t previous = 0;
    int height = 0, width = 0;  // of the help window
    std::string text;           // lines separated by '\n'
};

class HelpFile {
  public:
    // nullopt when the bytes are not a help file (no signature, no topic table).
    static std::optional<HelpFile> parse(std::span<const std::uint8_t> bytes);
    // nullopt also for a file that cannot be read or is larger than 16 MiB.
    static std::optional<HelpFile> load(const std::filesystem::path& path);

    int topic_count() const { return static_cast<int>(topics_.size()); }
    bool has_topic(int topic) const { return topic >= 0 && topic < topic_count(); }
    // Offset of the topic's first page, 0 when the topic has no text (or is not in the file).
    std::uint32_t topic_offset(int topic) const;
    // The page at an offset from D; nullopt when it does not lie within the file.
    std::optional<HelpPage> page_at(std::uint32_t offset) const;
    // The pages of a topic in next-link order, stopping at a damaged page or a link that
    // comes back to a page already seen.
    std::vector<HelpPage> topic_pages(int topic) const;

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t data_start_ = 0;  // D
    std::vector<std::uint32_t> topics_;
};

// Where the kit finds a help file named `name`: the current directory, each PATH directory,
// next to the executable, then <exe dir>/../share/vigilor/; the first regular file there that
// `accept` (when given) takes. nullopt when none has it.
std::optional<std::filesystem::path> find_help_file(
    const std::string& name, const std::function<bool(const std::filesystem::path&)>& accept = {});

}  // namespace vigilor::ui
