// vigilor-report's exports over any history file: every list format stays well-formed (JSON
// parses back, and dumps back to the same bytes, CSV reads back as records of thirteen fields,
// JSON lines one object a line), the fault groups in every format (as many groups as distinct
// signatures, their counts adding up to the entries, three text lines a group within 80
// columns each, the same from a walk that decodes nothing as from decoded entries), the
// availability figures' JSON parses (by week and within business hours too, every availability
// between 0 and 1), and a saved screen dumps as 25 lines, whatever bytes the file holds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "cli/availability.h"
#include "cli/availability_output.h"
#include "cli/group_output.h"
#include "cli/groups.h"
#include "cli/history_scan.h"
#include "cli/list_output.h"
#include "cli/periods.h"
#include "cli/screen_dump.h"
#include "history/history_file.h"
#include "tests/cli/csv_reader.h"
#include "tests/fuzz/scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vigilor::cli;
    using nlohmann::json;
    const auto path = vigilor::fuzzing::scratch().write("ABEND.HST", data, size);
    auto entries = read_history(path);
    if (!entries) std::abort();

    // The JSON is written row by row; parsed back and dumped by a JSON library it gives the
    // same bytes, so its layout and escaping are the library's for every text.
    std::string listed = format_list(entries.value, OutputFormat::json);
    json rows = json::parse(listed);
    if (!rows.is_array() || rows.size() != entries.value.size()) std::abort();
    if (nlohmann::ordered_json::parse(listed).dump(2) + "\n" != listed) std::abort();

    auto csv = testing::read_csv(format_list(entries.value, OutputFormat::csv));
    if (!csv || csv->size() != rows.size() + 1) std::abort();
    for (const auto& record : *csv)
        if (record.size() != 13) std::abort();

    GroupTally tally(1797999699);
    std::set<std::string> signatures;
    for (const auto& e : entries.value) {
        tally.add(e, true);
        signatures.insert(
            vigilor::history::format_signature_id(vigilor::history::signature_id(e.record)));
    }
    const auto groups = tally.finish(GroupOrder::count, false, std::nullopt);
    if (groups.size() != signatures.size()) std::abort();
    std::int64_t counted = 0;
    for (const auto& g : groups) counted += g.count;
    if (counted != static_cast<std::int64_t>(entries.value.size())) std::abort();
    auto groups_in = [&](OutputFormat format) {
        std::ostringstream out;
        write_groups(out, groups, tally.server_names(), format);
        return out.str();
    };
    // The same groups from a walk that decodes nothing: the tally reads the record's bytes and
    // the cache hashes the next record ahead in the reader's block.
    {
        GroupTally walked(1797999699);
        auto scan = HistoryScan::open(path);
        if (!scan) std::abort();
        if (scan.value.each(
                [&](const HistoryEntry& e) {
                    walked.add(e, true);
                    return true;
                },
                bytes_only) != 0)
            std::abort();
        const auto again = walked.finish(GroupOrder::count, false, std::nullopt);
        std::ostringstream a, b;
        write_groups(a, groups, tally.server_names(), OutputFormat::json);
        write_groups(b, again, walked.server_names(), OutputFormat::json);
        if (a.str() != b.str()) std::abort();
    }
    if (json::parse(groups_in(OutputFormat::json)).size() != groups.size()) std::abort();
    auto groups_csv = testing::read_csv(groups_in(OutputFormat::csv));
    if (!groups_csv || groups_csv->size() != groups.size() + 1) std::abort();
    for (const auto& record : *groups_csv)
        if (record.size() != 16) std::abort();
    std::istringstream group_lines(groups_in(OutputFormat::jsonl) + groups_in(OutputFormat::text));
    std::size_t line_count = 0;
    for (std::string line; std::getline(group_lines, line); ++line_count) {
        if (line_count < groups.size()) {
            if (!json::parse(line).is_object()) std::abort();
        } else {
            // Columns: every UTF-8 character but its continuation bytes.
            const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            });
            if (columns > 80) std::abort();
        }
    }
    if (line_count != 4 * groups.size() + 3) std::abort();

    std::istringstream lines(format_list(entries.value, OutputFormat::jsonl));
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line); ++n)
        if (n >= rows.size() || json::parse(line) != rows[n] ||
            nlohmann::ordered_json::parse(line).dump() != line)
            std::abort();
    if (n != rows.size()) std::abort();

    std::string text = format_list(entries.value, OutputFormat::text);
    if (std::count(text.begin(), text.end(), '\n') != static_cast<long>(rows.size()) + 1)
        std::abort();

    auto figures = compute_availability(entries.value, std::nullopt, std::nullopt, 1797999699);
    json j = json::parse(format_availability(figures, OutputFormat::json));
    if (!j["total"].is_object()) std::abort();
    for (const auto& f : figures.servers)
        if (f.availability && (*f.availability < 0 || *f.availability > 1)) std::abort();
    testing::read_csv(format_availability(figures, OutputFormat::csv)).value();

    if (!entries.value.empty()) {
        vigilor::siteconfig::SiteConfig site;
        site.set_peak_start({8, 0, 0});
        site.set_peak_end({17, 0, 0});
        for (int d = 1; d <= 5; ++d) site.set_peak_day(d, 1);
        const std::int64_t since = entries.value.front().record.abend_time;
        std::vector<ListedEntry> in_order;
        for (const auto& e : entries.value) in_order.push_back(ListedEntry{0, e});
        std::vector<AvailabilityReport> periods;
        availability_by_period(in_order, {}, PeriodBounds{since, since + 14 * 86400, 1797999699},
                               PeriodUnit::week, &site, [&](const AvailabilityReport& r) {
                                   periods.push_back(r);
                                   return true;
                               });
        for (const auto& p : periods)
            for (const auto& f : p.servers)
                if (f.availability && (*f.availability < 0 || *f.availability > 1)) std::abort();
        AvailabilityStyle style;
        style.slo_percent = 99.9;
        style.business_hours = true;
        json by =
            json::parse(format_availability_periods(periods, "week", OutputFormat::json, style));
        if (by["periods"].size() != periods.size()) std::abort();
    }

    for (const auto& e : entries.value) {
        if (e.screens == 0) continue;
        auto reader = vigilor::history::HistoryReader::open_file(path);
        vigilor::history::SavedScreen screen;
        if (!reader || !reader.value.walk_to(e.index) || reader.value.read_screen(screen) != 1)
            std::abort();
        std::string dump = dump_screen(screen.screen_image, true);
        if (std::count(dump.begin(), dump.end(), '\n') != 25) std::abort();
        break;
    }
    return 0;
}
