#include "paging/profile.h"

#include <cerrno>
#include <system_error>

#include "platform/file_io.h"

namespace vigilor::paging {

namespace {

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = fold(c);
    return out;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (fold(text[i]) != fold(prefix[i])) return false;
    }
    return true;
}

// A line's text as the paging module sees it: up to a NUL (its lines are C strings).
std::string_view up_to_nul(std::string_view line) {
    std::size_t nul = line.find('\0');
    return nul == std::string_view::npos ? line : line.substr(0, nul);
}

bool is_header_for(std::string_view line, std::string_view name) {
    return !line.empty() && line[0] == '[' && starts_with_ignoring_case(line.substr(1), name) &&
           line.size() > name.size() + 1 && line[name.size() + 1] == ']';
}

bool is_key_line_for(std::string_view line, std::string_view key) {
    return starts_with_ignoring_case(line, key) && line.size() > key.size() &&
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
// last line that has no LF.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        bool terminated = lf != std::string_view::npos;
        std::size_t end = terminated ? lf : text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (terminated && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        fn(line, terminated);
        pos = terminated ? lf + 1 : text.size();
    }
}

}  // namespace

Profile Profile::parse(std::string_view text) {
    Profile p;
    p.text_ = std::make_unique<const std::string>(text);
    Section* current = nullptr;
    for_each_line(*p.text_, [&](std::string_view raw, bool) {
        std::string_view line = up_to_nul(raw);
        if (!line.empty() && line[0] == '[') {
            p.sections_.push_back(Section{line, {}, {}});
            current = &p.sections_.back();
            std::size_t close = line.find(']');
            if (close != std::string_view::npos) {
                p.first_section_.try_emplace(folded(line.substr(1, close - 1)),
                                             p.sections_.size() - 1);
            }
            return;
        }
        if (current == nullptr) return;  // lines before the first section belong to none
        Line l{line, line.find('=')};
        if (l.equals != std::string_view::npos) {
            current->first_key.try_emplace(folded(line.substr(0, l.equals)), current->lines.size());
        }
        current->lines.push_back(l);
    });
    return p;
}

Profile Profile::read(const fs::path& path) {
    // Only a regular file is read: a FIFO or a device at the path would block or never end.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return Profile{};
    auto bytes = platform::read_whole_file(path);
    if (!bytes) return Profile{};
    return parse(
        std::string_view(reinterpret_cast<const char*>(bytes.value.data()), bytes.value.size()));
}

const Profile::Section* Profile::find_section(std::string_view name) const {
    if (name.find(']') == std::string_view::npos) {
        auto it = first_section_.find(folded(name));
        return it == first_section_.end() ? nullptr : &sections_[it->second];
    }
    for (const Section& s : sections_) {
        if (is_header_for(s.header, name)) return &s;
    }
    return nullptr;
}

const Profile::Line* Profile::find_line(const Section& section, std::string_view key) const {
    if (key.find('=') == std::string_view::npos) {
        auto it = section.first_key.find(folded(key));
        return it == section.first_key.end() ? nullptr : &section.lines[it->second];
    }
    for (const Line& l : section.lines) {
        if (is_key_line_for(l.content, key)) return &l;
    }
    return nullptr;
}

std::optional<std::string_view> Profile::value(std::string_view section,
                                               std::string_view key) const {
    const Section* s = find_section(section);
    if (s == nullptr) return std::nullopt;
    const Line* l = find_line(*s, key);
    if (l == nullptr) return std::nullopt;
    return value_text(l->content.substr(key.size() + 1));
}

std::int16_t Profile::read_int(std::string_view section, std::string_view key,
                               std::int16_t default_value) const {
    auto v = value(section, key);
    return v ? parse_profile_int(*v) : default_value;
}

std::string Profile::read_text(std::string_view section, std::string_view key,
                               std::string_view default_text, int size) const {
    if (size <= 0) return {};
    auto v = value(section, key);
    std::string_view text = v ? *v : default_text;
    return std::string(text.substr(0, static_cast<std::size_t>(size - 1)));
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && starts_with_ignoring_case(a, b);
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
            return;
        }
        out.append(raw).append(line_end);
        if (state == State::before && is_header_for(line, section)) state = State::inside;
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
        platform::replace_file(path, profile_rewrite({}, section, key, value));
        return 0;
    }
    std::string_view old_text(reinterpret_cast<const char*>(old.value.data()), old.value.size());
    return platform::replace_file(path, profile_rewrite(old_text, section, key, value)) ? 1 : 0;
}

}  // namespace vigilor::paging
