// A reader of the Prometheus text exposition format 0.0.4, written from the format's
// description and independent of the writer under test. It accepts only what the format
// allows and says where a text breaks it:
//
// - lines end in LF; blank lines are ignored; "# HELP name text" and "# TYPE name type" are the
//   only comments with a meaning, other lines starting with # are comments;
// - a sample is: name, optional {label="value",...} (a trailing comma allowed), whitespace, the
//   value (a float, NaN, +Inf or -Inf), optional integer timestamp in milliseconds;
// - names match [a-zA-Z_:][a-zA-Z0-9_:]*, label names [a-zA-Z_][a-zA-Z0-9_]* (not starting
//   with __); label values escape backslash, double quote and line feed as \\, \" and \n,
//   and no other escape exists;
// - TYPE (counter, gauge, histogram, summary, untyped) and HELP at most once per name, TYPE
//   before the first sample of the name; the lines of one metric stand together; a series
//   (name and label set) appears once.
#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vigilor::cli::testing {

struct ExpositionSample {
    std::map<std::string, std::string> labels;
    double value = 0;
};

struct ExpositionFamily {
    std::string type = "untyped";
    std::optional<std::string> help;
    std::vector<ExpositionSample> samples;
};

struct Exposition {
    std::map<std::string, ExpositionFamily> families;
    std::string error;  // empty when the whole text is valid
    bool ok() const { return error.empty(); }
    // The value of the one sample of `name` whose labels are exactly `labels`.
    std::optional<double> value(const std::string& name,
                                const std::map<std::string, std::string>& labels) const {
        auto f = families.find(name);
        if (f == families.end()) return std::nullopt;
        for (const auto& s : f->second.samples)
            if (s.labels == labels) return s.value;
        return std::nullopt;
    }
};

namespace exposition_detail {

inline bool name_start(char c, bool colon) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (colon && c == ':');
}
inline bool name_char(char c, bool colon) {
    return name_start(c, colon) || (c >= '0' && c <= '9');
}

// Reads a name at `pos`; empty when none is there.
inline std::string read_name(const std::string& line, std::size_t& pos, bool colon) {
    std::size_t start = pos;
    if (pos >= line.size() || !name_start(line[pos], colon)) return "";
    while (pos < line.size() && name_char(line[pos], colon)) ++pos;
    return line.substr(start, pos - start);
}

inline std::optional<double> read_float(const std::string& text) {
    if (text == "NaN") return std::nan("");
    if (text == "+Inf") return HUGE_VAL;
    if (text == "-Inf") return -HUGE_VAL;
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return v;
}

}  // namespace exposition_detail

inline Exposition parse_exposition(const std::string& text) {
    using namespace exposition_detail;
    Exposition out;
    if (!text.empty() && text.back() != '\n') {
        out.error = "the last line has no line feed";
        return out;
    }
    std::set<std::string> done;  // names whose lines are over
    std::set<std::string> series;
    std::set<std::string> typed;
    std::string current;
    std::size_t line_no = 0, begin = 0;
    auto fail = [&](const std::string& why) {
        out.error = "line " + std::to_string(line_no) + ": " + why;
        return out;
    };
    auto enter = [&](const std::string& name) {
        if (name == current) return true;
        if (done.count(name)) return false;
        if (!current.empty()) done.insert(current);
        current = name;
        return true;
    };
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++line_no;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (line[0] == '#') {
            std::size_t pos = 1;
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
            std::string keyword = line.substr(pos, 4);
            if (keyword != "HELP" && keyword != "TYPE") continue;  // a plain comment
            pos += 4;
            if (pos >= line.size() || (line[pos] != ' ' && line[pos] != '\t')) continue;
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
            std::string name = read_name(line, pos, true);
            if (name.empty()) return fail("no metric name after # " + keyword);
            if (!enter(name)) return fail(name + " appears again after other metrics");
            ExpositionFamily& f = out.families[name];
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
            std::string rest = line.substr(pos);
            if (keyword == "HELP") {
                if (f.help) return fail("second HELP for " + name);
                std::string help;
                for (std::size_t i = 0; i < rest.size(); ++i) {
                    if (rest[i] != '\\') {
                        help += rest[i];
                        continue;
                    }
                    if (i + 1 >= rest.size()) return fail("a lone backslash in HELP");
                    char e = rest[++i];
                    if (e == '\\')
                        help += '\\';
                    else if (e == 'n')
                        help += '\n';
                    else
                        return fail("an escape HELP does not know");
                }
                f.help = help;
            } else {
                static const std::set<std::string> types = {"counter", "gauge", "histogram",
                                                            "summary", "untyped"};
                if (!types.count(rest)) return fail("unknown type \"" + rest + "\"");
                if (!f.samples.empty()) return fail("TYPE of " + name + " after its samples");
                if (!typed.insert(name).second) return fail("second TYPE for " + name);
                f.type = rest;
            }
            continue;
        }
        std::size_t pos = 0;
        std::string name = read_name(line, pos, true);
        if (name.empty()) return fail("a sample without a metric name");
        if (!enter(name)) return fail(name + " appears again after other metrics");
        ExpositionSample sample;
        std::string key = name + "{";
        if (pos < line.size() && line[pos] == '{') {
            ++pos;
            while (true) {
                if (pos < line.size() && line[pos] == '}') {
                    ++pos;
                    break;
                }
                std::string label = read_name(line, pos, false);
                if (label.empty()) return fail("a bad label name");
                if (label.rfind("__", 0) == 0) return fail("a reserved label name");
                if (pos >= line.size() || line[pos] != '=') return fail("no = after " + label);
                if (++pos >= line.size() || line[pos] != '"') return fail("an unquoted value");
                ++pos;
                std::string value;
                while (true) {
                    if (pos >= line.size()) return fail("an unterminated label value");
                    char c = line[pos++];
                    if (c == '"') break;
                    if (c != '\\') {
                        value += c;
                        continue;
                    }
                    if (pos >= line.size()) return fail("a lone backslash");
                    char e = line[pos++];
                    if (e == '\\')
                        value += '\\';
                    else if (e == '"')
                        value += '"';
                    else if (e == 'n')
                        value += '\n';
                    else
                        return fail("an escape label values do not know");
                }
                if (sample.labels.count(label)) return fail("label " + label + " twice");
                sample.labels[label] = value;
                if (pos < line.size() && line[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (pos < line.size() && line[pos] == '}') {
                    ++pos;
                    break;
                }
                return fail("neither , nor } after a label");
            }
        }
        for (const auto& [k, v] : sample.labels) key.append(k).append("=").append(v).append(",");
        if (pos >= line.size() || (line[pos] != ' ' && line[pos] != '\t'))
            return fail("no blank before the value");
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        std::size_t value_end = line.find_first_of(" \t", pos);
        std::string value_text = line.substr(pos, value_end - pos);
        auto value = read_float(value_text);
        if (!value) return fail("\"" + value_text + "\" is not a value");
        sample.value = *value;
        if (value_end != std::string::npos) {
            std::size_t ts = line.find_first_not_of(" \t", value_end);
            if (ts != std::string::npos) {
                std::string stamp = line.substr(ts);
                if (stamp.find_first_not_of("-0123456789") != std::string::npos)
                    return fail("a bad timestamp");
            }
        }
        if (!series.insert(key).second) return fail("the series " + key + "} twice");
        out.families[name].samples.push_back(std::move(sample));
    }
    return out;
}

}  // namespace vigilor::cli::testing
