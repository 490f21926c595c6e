// Builds help files byte by byte for the tests: pages are laid out one after another and can
// be linked, damaged or cut as a test needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vigilor::ui::testing {

// The members are filled by position in the tests, so their order matters. Height and width are
// stored in one byte each and the text's length in two, which limits what a page can hold.
struct HelpPageBytes {
    std::string text;
    int height = 10, width = 40;
    int next = -1, previous = -1;  // page numbers of this file, -1 none
};

class HelpBytes {
  public:
    // topics[i]: the page number of topic i's first page, -1 for a topic without text.
    HelpBytes(const std::vector<HelpPageBytes>& pages, const std::vector<int>& topics) {
        // These 20 bytes come before the data; offsets in the file count from the end of them, not
        // from the file's start.
        bytes_ = {'V', 'I',  'G',  'I',  'L',  'O',  'R',  ' ',  'H',  'L',
                  'P', '\r', '\n', 0x1A, 0x01, 0x23, 0xFA, 0x04, 0x01, 0x00};
        d_ = bytes_.size();
        put16(static_cast<std::uint16_t>(topics.size()));
        const std::size_t table = bytes_.size();
        bytes_.resize(table + 4 * topics.size());
        std::vector<std::uint32_t> at;
        std::uint32_t off = static_cast<std::uint32_t>(bytes_.size() - d_);
        for (const auto& p : pages) {
            // Offsets are worked out before any page is written, because a page may link to a
            // later one. With three topics the first page lies at 2 + 4 * 3 = 14; after its 24
            // header bytes and a text of 21 the second lies at 59.
            at.push_back(off);
            off += static_cast<std::uint32_t>(24 + p.text.size());
        }
        for (std::size_t i = 0; i < topics.size(); ++i)
            put32_at(table + 4 * i, topics[i] < 0 ? 0 : at[static_cast<std::size_t>(topics[i])]);
        for (const auto& p : pages) {
            const std::size_t h = bytes_.size();
            bytes_.resize(h + 24);
            // A 0 can mean "no page" because offset 0 holds the topic count, so no page ever
            // starts there.
            put32_at(h, p.next < 0 ? 0 : at[static_cast<std::size_t>(p.next)]);
            put32_at(h + 4, p.previous < 0 ? 0 : at[static_cast<std::size_t>(p.previous)]);
            bytes_[h + 10] = static_cast<std::uint8_t>(p.height);
            bytes_[h + 11] = static_cast<std::uint8_t>(p.width);
            bytes_[h + 22] = static_cast<std::uint8_t>(p.text.size());
            bytes_[h + 23] = static_cast<std::uint8_t>(p.text.size() >> 8);
            bytes_.insert(bytes_.end(), p.text.begin(), p.text.end());
        }
    }
    // Handed out for changing, so that a test can damage the finished file in place.
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::size_t data_start() const { return d_; }
    void write(const std::filesystem::path& path) const {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes_.data()),
                   static_cast<std::streamsize>(bytes_.size()));
    }

  private:
    void put16(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Overwrites four bytes, lowest first, and does not grow the vector: the caller must have made
    // room already.
    void put32_at(std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::vector<std::uint8_t> bytes_;
    std::size_t d_ = 0;
};

}  // namespace vigilor::ui::testing
