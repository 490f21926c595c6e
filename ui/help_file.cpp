#include "ui/help_file.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

#include "files/console_files.h"
#include "platform/bytes.h"
#include "platform/file_io.h"

namespace vigilor::ui {
namespace {

constexpr std::size_t signature_window = 410;
constexpr std::uint8_t signature[] = {0x01, 0x23, 0xFA, 0x04, 0x01, 0x00};
constexpr std::size_t page_header_size = 20;
constexpr std::size_t page_prefix_size = page_header_size + 4;  // header, word, length
// A help topic of more pages than this is damaged: paging stops there.
constexpr std::size_t max_pages_per_topic = 100;
// Help texts are a few kilobytes; a file far larger is not one, and is not read into memory.
constexpr std::uintmax_t max_help_file_size = 16u << 20;

std::optional<std::size_t> find_data_start(std::span<const std::uint8_t> b) {
    const std::size_t limit = std::min(b.size(), signature_window);
    for (std::size_t i = 0; i < limit; ++i) {
        if (b[i] != 0x1A) continue;
        const std::size_t end = i + 1 + sizeof signature;
        if (end > limit) return std::nullopt;
        if (std::equal(std::begin(signature), std::end(signature), b.subspan(i + 1).begin()))
            return end;
        return std::nullopt;  // the header ends at the first 0x1A
    }
    return std::nullopt;
}

}  // namespace

std::optional<HelpFile> HelpFile::parse(std::span<const std::uint8_t> bytes) {
    const auto d = find_data_start(bytes);
    if (!d || *d + 2 > bytes.size()) return std::nullopt;
    HelpFile file;
    file.bytes_.assign(bytes.begin(), bytes.end());
    file.data_start_ = *d;
    const std::size_t count = platform::get_u16(bytes, *d);
    // A count larger than the table the file holds reads the offsets that are there.
    const std::size_t room = (bytes.size() - *d - 2) / 4;
    const std::size_t n = std::min(count, room);
    file.topics_.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        file.topics_.push_back(platform::get_u32(bytes, *d + 2 + 4 * i));
    return file;
}

std::optional<HelpFile> HelpFile::load(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > max_help_file_size) return std::nullopt;
    auto bytes = platform::read_whole_file(path);
    if (!bytes) return std::nullopt;
    return parse(bytes.value);
}

std::uint32_t HelpFile::topic_offset(int topic) const {
    return has_topic(topic) ? topics_[static_cast<std::size_t>(topic)] : 0;
}

std::optional<HelpPage> HelpFile::page_at(std::uint32_t offset) const {
    if (offset == 0) return std::nullopt;
    const std::uint64_t start = static_cast<std::uint64_t>(data_start_) + offset;
    if (start + page_prefix_size > bytes_.size()) return std::nullopt;
    const std::span<const std::uint8_t> b(bytes_);
    const auto at = static_cast<std::size_t>(start);
    HelpPage page;
    page.offset = offset;
    page.next = platform::get_u32(b, at);
    page.previous = platform::get_u32(b, at + 4);
    page.height = b[at + 10];
    page.width = b[at + 11];
    const std::size_t length = platform::get_u16(b, at + page_header_size + 2);
    const std::size_t text_at = at + page_prefix_size;
    // A length that runs past the end of the file gives the text that is there.
    const std::size_t n = std::min(length, bytes_.size() - text_at);
    page.text.assign(reinterpret_cast<const char*>(bytes_.data() + text_at), n);
    return page;
}

std::vector<HelpPage> HelpFile::topic_pages(int topic) const {
    std::vector<HelpPage> pages;
    std::set<std::uint32_t> seen;
    for (std::uint32_t off = topic_offset(topic);
         off != 0 && pages.size() < max_pages_per_topic && seen.insert(off).second;) {
        auto page = page_at(off);
        if (!page) break;
        off = page->next;
        pages.push_back(std::move(*page));
    }
    return pages;
}

std::optional<std::filesystem::path> find_help_file(
    const std::string& name, const std::function<bool(const std::filesystem::path&)>& accept) {
    std::error_code ec;
    for (const std::filesystem::path& place : files::help_file_places(name)) {
        if (std::filesystem::is_regular_file(place, ec) && (!accept || accept(place))) return place;
    }
    return std::nullopt;
}

}  // namespace vigilor::ui
