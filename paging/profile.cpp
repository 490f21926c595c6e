#include "paging/profile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/ascii_case.h"
#include "platform/file_io.h"
#include "platform/save_file.h"

namespace vigilor::paging {

namespace {

std::uint64_t folded_hash(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : s) {
        h ^= static_cast<unsigned char>(platform::ascii_lower(c));
        h *= 1099511628211ull;
    }
    return h;
}

// A line's text as the paging module sees it: up to a NUL (its lines are C strings).
std::string_view up_to_nul(std::string_view line) {
    std::size_t nul = line.find('\0');
    return nul == std::string_view::npos ? line : line.substr(0, nul);
}

bool is_header_for(std::string_view line, std::string_view name) {
    return !line.empty() && line[0] == '[' &&
           platform::starts_with_ignoring_ascii_case(line.substr(1), name) &&
           line.size() > name.size() + 1 && line[name.size() + 1] == ']';
}

bool is_key_line_for(std::string_view line, std::string_view key) {
    return platform::starts_with_ignoring_ascii_case(line, key) && line.size() > key.size() &&
           line[key.size()] == '=';
}

bool is_trailing_junk(char c) {
    return c == ' ' || c == '\t' || c == '\b' || c == '\r' || c == '\n';
}

// Everything after the "=": a quoted value runs to its closing quote (an unclosed one to the end
// of the line), an unquoted one to the first ";".
std::string_view value_text(std::string_view after_equals) {
    std::string_view v = after_equals;
    if (!v.empty() && v[0] == '"') {
        std::size_t close = v.find('"', 1);
        if (close != std::string_view::npos) v = v.substr(0, close + 1);
    } else {
        std::size_t semicolon = v.find(';');
        if (semicolon != std::string_view::npos) v = v.substr(0, semicolon);
    }
    while (!v.empty() && is_trailing_junk(v.back())) v.remove_suffix(1);
    return v;
}

// Splits text into lines at LF, dropping the CR of a CR LF. `terminated` is false only for a
// last line that has no LF. The callback returns false to stop.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        bool terminated = lf != std::string_view::npos;
        std::size_t end = terminated ? lf : text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (terminated && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!fn(line, terminated)) return;
        pos = terminated ? lf + 1 : text.size();
    }
}

}  // namespace

Profile Profile::adopt(std::string&& owned) {
    Profile p;
    p.text_ = std::make_unique<const std::string>(std::move(owned));
    const std::string_view text = *p.text_;
    // Room for as many sections as the file could hold (a header takes at least two bytes and
    // its line end), without a pass to count them: pages not written take no memory.
    p.sections_.reserve(std::min(text.size() / 3 + 1, profile_section_limit));
    const char* base = text.data();
    auto close_body = [&](const char* end) {
        if (p.sections_.empty()) return;  // lines before the first section belong to none
        std::string_view& body = p.sections_.back().body;
        body = std::string_view(body.data(), static_cast<std::size_t>(end - body.data()));
    };
    bool full = false;
    for_each_line(text, [&](std::string_view raw, bool terminated) {
        std::string_view line = up_to_nul(raw);
        if (line.empty() || line[0] != '[') return true;
        close_body(raw.data());
        // The first header past the limit ends the last section taken; nothing after it is read.
        if (p.sections_.size() == profile_section_limit) {
            full = true;
            return false;
        }
        Section section;
        section.header = line;
        const char* next = raw.data() + raw.size();  // at the CR LF, the LF or the end
        if (terminated) next += *next == '\r' ? 2 : 1;
        section.body = std::string_view(next, next);
        std::size_t close = line.find(']');
        if (close != std::string_view::npos) {
            section.name = line.substr(1, close - 1);
            section.named = true;
            section.hash = folded_hash(section.name);
        }
        p.sections_.push_back(section);
        return true;
    });
    if (!full) close_body(base + text.size());
    p.complete_ = !full;
    p.index_sections();
    return p;
}

void Profile::index_sections() {
    std::size_t size = 16;
    while (size < 2 * sections_.size()) size *= 2;
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (!s.named) continue;
        for (std::size_t slot = s.hash & mask;; slot = (slot + 1) & mask) {
            if (slots_[slot] == 0) {
                slots_[slot] = static_cast<std::uint32_t>(i + 1);
                break;
            }
            const Section& other = sections_[slots_[slot] - 1];
            if (other.hash == s.hash && equal_ignoring_case(other.name, s.name)) break;
        }
    }
}

Profile Profile::read(const fs::path& path) {
    // Only a regular file is read: a FIFO or a device at the path would block or never end.
    std::error_code ec;
    auto file = fs::is_regular_file(path, ec)
                    ? platform::ReadFile::open(path)
                    : platform::Result<platform::ReadFile>::failure(EINVAL);
    if (!file) {
        Profile unread;
        unread.complete_ = false;
        return unread;
    }
    return read_from(file.value);
}

Profile Profile::read_from(const platform::ReadFile& file) {
    Profile unread;
    unread.complete_ = false;
    // Read straight into the text the profile keeps, up to profile_read_limit: a file the
    // paging module could use is a few megabytes at most, and a huge or endless one must not
    // take the console's memory.
    const long long size = file.size();
    std::string text(static_cast<std::size_t>(std::clamp<long long>(size, 0, profile_read_limit)),
                     '\0');
    std::size_t done = 0;
    bool at_end = false;
    while (done < profile_read_limit) {
        if (done == text.size()) text.resize(std::min(text.size() + 65536, profile_read_limit));
        long long n = file.read_at(done, text.data() + done, text.size() - done);
        if (n < 0) return unread;
        if (n == 0) {
            at_end = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // At the limit, one byte more tells a file of exactly that size from a longer one.
    char more;
    if (!at_end) {
        const long long n = file.read_at(done, &more, 1);
        if (n < 0) return unread;
        at_end = n == 0;
    }
    text.resize(done);
    Profile p = adopt(std::move(text));
    p.complete_ = p.complete_ && at_end;
    return p;
}

bool Profile::any_section(const std::function<bool(std::string_view name)>& accept) const {
    for (const Section& s : sections_) {
        if (s.named && accept(s.name)) return true;
    }
    return false;
}

const Profile::Section* Profile::find_section(std::string_view name) const {
    if (name.find(']') != std::string_view::npos) {
        for (const Section& s : sections_) {
            if (is_header_for(s.header, name)) return &s;
        }
        return nullptr;
    }
    if (slots_.empty()) return nullptr;
    const std::uint64_t hash = folded_hash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const Section& s = sections_[slots_[slot] - 1];
        if (s.hash == hash && equal_ignoring_case(s.name, name)) return &s;
    }
    return nullptr;
}

ProfileSection Profile::section(std::string_view name) const {
    const Section* s = find_section(name);
    return s == nullptr ? ProfileSection{} : ProfileSection(s->body);
}

std::optional<std::string_view> ProfileSection::value(std::string_view key) const {
    // Each section is asked for a handful of keys, so a scan of its lines keeps a load linear.
    std::optional<std::string_view> found;
    for_each_line(body_, [&](std::string_view raw, bool) {
        std::string_view line = up_to_nul(raw);
        if (is_key_line_for(line, key)) found = value_text(line.substr(key.size() + 1));
        return !found;
    });
    return found;
}

void ProfileSection::values(std::span<const std::string_view> keys,
                            std::span<std::optional<std::string_view>> out) const {
    std::fill(out.begin(), out.end(), std::nullopt);
    std::size_t missing = std::min(keys.size(), out.size());
    if (missing == 0) return;
    for_each_line(body_, [&](std::string_view raw, bool) {
        std::string_view line = up_to_nul(raw);
        for (std::size_t i = 0; i < keys.size() && i < out.size(); ++i) {
            if (out[i] || !is_key_line_for(line, keys[i])) continue;
            out[i] = value_text(line.substr(keys[i].size() + 1));
            --missing;
        }
        return missing > 0;
    });
}

std::int16_t ProfileSection::read_int(std::string_view key, std::int16_t default_value) const {
    auto v = value(key);
    return v ? parse_profile_int(*v) : default_value;
}

std::string ProfileSection::read_text(std::string_view key, std::string_view default_text,
                                      int size) const {
    if (size <= 0) return {};
    auto v = value(key);
    std::string_view text = v ? *v : default_text;
    return std::string(text.substr(0, static_cast<std::size_t>(size - 1)));
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return platform::equal_ignoring_ascii_case(a, b);
}

std::int16_t parse_profile_int(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint16_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = static_cast<std::uint16_t>(n * 10u + static_cast<unsigned>(text[i] - '0'));
    }
    if (negative) n = static_cast<std::uint16_t>(0u - n);
    return static_cast<std::int16_t>(n);
}

std::int16_t profile_read_int(std::string_view section, std::string_view key,
                              std::int16_t default_value, const fs::path& path) {
    return Profile::read(path).read_int(section, key, default_value);
}

int profile_read_text(std::string_view section, std::string_view key, std::string_view default_text,
                      std::string& buffer, int size, const fs::path& path) {
    buffer = Profile::read(path).read_text(section, key, default_text, size);
    return static_cast<int>(buffer.size());
}

std::string profile_rewrite(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    auto key_line = [&] { out.append(key).append("=").append(value).append("\r\n"); };
    // A last line without a line end must get one before anything is added after it.
    auto end_last_line = [&] {
        if (!out.empty() && out.back() != '\n') out.append("\r\n");
    };
    enum class State { before, inside, done } state = State::before;
    for_each_line(text, [&](std::string_view raw, bool terminated) {
        std::string_view line = up_to_nul(raw);
        const char* line_end = terminated ? "\r\n" : "";
        if (state == State::inside && !line.empty() && line[0] == '[') {
            key_line();
            state = State::done;
        } else if (state == State::inside && is_key_line_for(line, key)) {
            out.append(key).append("=").append(value);
            std::size_t semicolon = line.find(';', key.size() + 1);
            if (semicolon != std::string_view::npos) {
                std::size_t start = semicolon;
                while (start > key.size() + 1 &&
                       (line[start - 1] == ' ' || line[start - 1] == '\t'))
                    --start;
                out.append(raw.substr(start));
            }
            out.append("\r\n");
            state = State::done;
            return true;
        }
        out.append(raw).append(line_end);
        if (state == State::before && is_header_for(line, section)) state = State::inside;
        return true;
    });
    if (state == State::inside) {
        end_last_line();
        key_line();
    } else if (state == State::before) {
        end_last_line();
        out.append("[").append(section).append("]\r\n");
        key_line();
    }
    return out;
}

int profile_write_text(std::string_view section, std::string_view key, std::string_view value,
                       const fs::path& path) {
    auto old = platform::read_whole_file(path);
    if (!old) {
        // Only a missing file is created: one that exists but cannot be read must not be
        // replaced by a file holding this one key.
        if (old.error != ENOENT) return 0;
        platform::save_file(path, profile_rewrite({}, section, key, value));
        return 0;
    }
    std::string_view old_text(reinterpret_cast<const char*>(old.value.data()), old.value.size());
    return platform::save_file(path, profile_rewrite(old_text, section, key, value)) ? 1 : 0;
}

}  // namespace vigilor::paging
