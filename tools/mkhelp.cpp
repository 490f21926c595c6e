// Builds the console's help file VIGILOR.HLP from its readable source.
//
// Source: UTF-8 text. "@topic N" starts topic N, "@page" starts another page of the same topic,
// lines starting with "#" are comments; every other line is help text. A page longer than
// max_page_lines is split into further pages.
//
// File: a text header ended by 0x1A, the bytes 01 23 FA 04 01 00, then at D (the position after
// them) a 16-bit topic count N and N 32-bit topic offsets counted from D (0: no text). A page:
// a 20-byte header (0-3 next page, 4-7 previous page, both from D, 0 none; 10 window height,
// 11 window width), a 16-bit word, a 16-bit text length L and L bytes of CP437 text, lines
// separated by '\n'.
//
// Given the code's topic headers (*/help_topics.h, one "constexpr int name = N;" a line), it
// also refuses a topic the code names that the source lacks, and a topic of the source that no
// code names: a help page nobody can reach, or an F1 that finds nothing.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr std::size_t max_page_lines = 16;
constexpr std::size_t max_line_width = 72;
// Topic 6 is reserved: the console's numbering leaves it out, and neither the code nor the
// source may use it.
const std::set<int> reserved_topics = {6};

using Page = std::vector<std::string>;
using Topic = std::vector<Page>;

void put16(std::string& out, std::size_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32_at(std::string& out, std::size_t pos, std::size_t v) {
    for (std::size_t i = 0; i < 4; ++i) out[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool parse(std::istream& in, std::map<int, Topic>& topics, std::string& error) {
    std::string line;
    int current = -1;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind('#', 0) == 0) continue;
        if (line.rfind("@topic ", 0) == 0) {
            current = std::stoi(line.substr(7));
            if (current < 0 || current > 999 || topics.count(current)) {
                error = "line " + std::to_string(line_no) + ": bad or repeated topic";
                return false;
            }
            topics[current].push_back({});
            continue;
        }
        if (current < 0) {
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            error = "line " + std::to_string(line_no) + ": text before the first topic";
            return false;
        }
        auto& topic = topics[current];
        if (line == "@page") {
            topic.push_back({});
            continue;
        }
        std::string text = vigilor::platform::utf8_to_cp437(line);
        if (text.size() > max_line_width) {
            error = "line " + std::to_string(line_no) + ": longer than " +
                    std::to_string(max_line_width) + " characters";
            return false;
        }
        if (topic.back().size() == max_page_lines) topic.push_back({});
        topic.back().push_back(text);
    }
    // Trailing blank lines of a page carry nothing.
    for (auto& [n, topic] : topics) {
        for (auto& page : topic)
            while (!page.empty() && page.back().find_first_not_of(' ') == std::string::npos)
                page.pop_back();
        std::erase_if(topic, [](const Page& p) { return p.empty(); });
    }
    return true;
}

std::string build(const std::map<int, Topic>& topics) {
    std::string out = "Vigilor Console help file\r\n";
    out += '\x1A';
    out += "\x01\x23\xFA\x04\x01";
    out += '\0';
    const std::size_t d = out.size();
    const std::size_t count =
        topics.empty() ? 0 : static_cast<std::size_t>(topics.rbegin()->first) + 1;
    put16(out, count);
    const std::size_t table = out.size();
    out.append(count * 4, '\0');
    for (const auto& [number, topic] : topics) {
        if (topic.empty()) continue;
        std::vector<std::size_t> starts;
        for (const auto& page : topic) {
            starts.push_back(out.size() - d);
            std::size_t width = 0;
            std::string text;
            for (std::size_t i = 0; i < page.size(); ++i) {
                if (i) text += '\n';
                text += page[i];
                width = std::max(width, page[i].size());
            }
            std::string header(20, '\0');
            header[10] = static_cast<char>(std::min<std::size_t>(page.size() + 4, 23));
            header[11] =
                static_cast<char>(std::min<std::size_t>(std::max<std::size_t>(width, 36) + 6, 78));
            out += header;
            put16(out, 0);
            put16(out, text.size());
            out += text;
        }
        for (std::size_t i = 0; i < starts.size(); ++i) {
            std::size_t header = d + starts[i];
            put32_at(out, header, i + 1 < starts.size() ? starts[i + 1] : 0);
            put32_at(out, header + 4, i > 0 ? starts[i - 1] : 0);
        }
        put32_at(out, table + 4 * static_cast<std::size_t>(number), starts.front());
    }
    return out;
}

// The topics the code names, from its topic headers; false (with the message) when a header
// cannot be read or names none.
bool code_topics(const std::vector<std::string>& headers, std::map<int, std::string>& named,
                 std::string& error) {
    static const std::regex line_re(R"(^\s*constexpr int ([A-Za-z_0-9]+) = ([0-9]+);)");
    for (const std::string& header : headers) {
        std::ifstream in(header);
        if (!in) {
            error = header + ": cannot be read";
            return false;
        }
        std::string line;
        bool any = false;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, line_re)) continue;
            any = true;
            named.emplace(std::stoi(m[2]), header + ": " + std::string(m[1]));
        }
        if (!any) {
            error = header + ": names no topic";
            return false;
        }
    }
    return true;
}

// Every topic the code names has a page, and every page is named by the code.
bool check_topics(const std::map<int, Topic>& topics, const std::map<int, std::string>& named,
                  const std::string& source) {
    bool ok = true;
    for (const auto& [number, where] : named) {
        if (reserved_topics.count(number)) {
            std::cerr << where << ": topic " << number << " is reserved\n";
            ok = false;
        } else if (!topics.count(number)) {
            std::cerr << where << ": topic " << number << " has no page in " << source << "\n";
            ok = false;
        }
    }
    for (const auto& [number, topic] : topics) {
        if (reserved_topics.count(number)) {
            std::cerr << source << ": topic " << number << " is reserved\n";
            ok = false;
        } else if (!named.count(number)) {
            std::cerr << source << ": topic " << number << " is named by no help_topics.h\n";
            ok = false;
        }
    }
    return ok;
}

}  // namespace

static int run(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: mkhelp SOURCE.txt VIGILOR.HLP [TOPICS.h ...]\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    std::map<int, Topic> topics;
    std::string error;
    if (!parse(in, topics, error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    const std::vector<std::string> headers(argv + 3, argv + argc);
    if (!headers.empty()) {
        std::map<int, std::string> named;
        if (!code_topics(headers, named, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        if (!check_topics(topics, named, argv[1])) return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << build(topics);
    if (!out.flush()) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    // A build step: a failure of the library (no memory, say) is a message and a failed step.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "mkhelp: " << e.what() << "\n";
        return 1;
    }
}
