/*
 * Walks several ABEND histories as one and turns the outcome into an exit status. start_walk
 * settles the dates, the list of sources and the output, in that order. The entries then come file
 * by file from each() or merged by time from each_by_time(), while entry_at() reads a single entry
 * again from an offset found earlier. They share the Walk: `texts` says what is decoded, `failed`
 * names the file behind a returned errno, and `damaged` and `skipped` collect what did not stop
 * the walk. finish_walk comes last, because it reads all of these.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <utility>

#include "cli/app.h"
#include "cli/command.h"
#include "platform/printer.h"

namespace vigilor::cli {

namespace {

// The file's device and inode, when it can be looked at.
std::optional<std::pair<dev_t, ino_t>> identity_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

}  // namespace

// Opens the source and checks that its path still leads to the file add_source saw. Offsets kept
// from an earlier walk mean nothing in another file, so a replaced one fails with ESTALE. So does
// a path that can no longer be looked at, since an empty identity differs from a known one. The
// look comes after the open; a source without an identity is not checked.
platform::Result<HistoryScan> Source::open() const {
    auto scan = HistoryScan::open(path);
    if (scan && identity && identity_of(path) != identity)
        return platform::Result<HistoryScan>::failure(ESTALE);
    return scan;
}

// Reads one entry again through a scan kept open per file, so that many entries of one file cost
// one open. At most `reread_open_limit` scans stay open; `reread_open` lists their files in the
// order they were opened, and must name exactly the filled slots of `rereads`.
int Walk::entry_at(std::size_t file, std::uint64_t offset, std::int64_t index, HistoryEntry& entry,
                   std::vector<std::string>* screen_names) {
    rereads.resize(sources.size());
    if (!rereads[file]) {
        // Room is made before the open, so the limit holds at every moment. The scan opened first
        // goes, however recently it was used; its file is simply opened again when next asked for.
        if (reread_open.size() >= reread_open_limit) {
            rereads[reread_open.front()].reset();
            reread_open.erase(reread_open.begin());
        }
        auto scan = sources[file].open();
        if (!scan) {
            failed = sources[file].name;
            return scan.error;
        }
        rereads[file].emplace(std::move(scan.value));
        reread_open.push_back(file);
    }
    int error = rereads[file]->entry_at(offset, index, entry, texts);
    if (!error && screen_names) error = rereads[file]->screen_names(*screen_names);
    if (error) failed = sources[file].name;
    return error;
}

// Gives the entries file by file, in the order of `sources`. Returns 0 at the end or when `visit`
// stops it, else the errno with the file's name in `failed`.
int Walk::each(const std::function<bool(std::size_t, const HistoryEntry&)>& visit) {
    bool going = true;
    for (std::size_t i = 0; i < sources.size() && going; ++i) {
        auto scan = sources[i].open();
        const int error = scan ? scan.value.each(
                                     [&](const HistoryEntry& e) {
                                         // The scan returns 0 both at its end and when the visit
                                         // stops it, so `going` carries the stop out to the loop
                                         // over the files.
                                         going = visit(i, e);
                                         return going;
                                     },
                                     texts)
                               : scan.error;
        if (!error) {
            if (const auto& tail = scan.value.damaged_tail())
                damaged.emplace_back(sources[i].name, *tail);
            continue;
        }
        // A fleet file that fails does not end the walk: it is reported and the next one follows.
        // Entries read before the failure have already been given to `visit`.
        if (sources[i].fleet) {
            skip(sources[i].name, error);
            continue;
        }
        failed = sources[i].name;
        return error;
    }
    return 0;
}

namespace {

// The head of one of the merged streams: a file walked in time order, or the sorted keys.
struct MergeHead {
    std::int32_t abend_time = 0;
    std::uint32_t file = 0;
    std::int64_t index = 0;
    std::size_t stream = 0;
};

// For a min-heap of heads: the later one is "less".
bool after(const MergeHead& a, const MergeHead& b) {
    // Equal times fall back to the file's place and then the index, so the merged order is the
    // same on every run and entries of one file with one time keep their file order.
    if (a.abend_time != b.abend_time) return a.abend_time > b.abend_time;
    if (a.file != b.file) return a.file > b.file;
    return a.index > b.index;
}

// A stretch of a file whose entries are in time order: from the entry at `offset` on, `count`
// of them.
struct TimeRun {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    std::int64_t index = 0;
    std::int64_t count = 0;
};

// A run being walked: its scan and the entry at its head.
struct RunWalk {
    TimeRun run;
    HistoryScan scan;
    HistoryEntry head;
    bool started = false;
};

// The first walk of a merge by time: how many entries each file holds and where its runs in
// time order start. Reads only the records' times.
int find_time_runs(Walk& walk, std::vector<std::int64_t>& counts,
                   std::vector<std::vector<TimeRun>>& runs) {
    counts.assign(walk.sources.size(), 0);
    runs.assign(walk.sources.size(), {});
    std::vector<std::int32_t> last(walk.sources.size(), 0);
    const unsigned wanted = walk.texts;
    // each() decodes what `walk.texts` asks for, so it is emptied for this walk and put back
    // below, before the error is returned, for the reads that follow.
    walk.texts = history::no_texts;
    const int error = walk.each([&](std::size_t f, const HistoryEntry& e) {
        std::vector<TimeRun>& r = runs[f];
        // A run ends only where the time goes back; equal times continue it. Times 5, 7, 7, 3, 4
        // give two runs: one of 3 entries from the first, one of 2 from the fourth.
        if (counts[f]++ == 0 || e.record.abend_time < last[f])
            r.push_back(TimeRun{f, e.offset, e.index, 0});
        ++r.back().count;
        last[f] = e.record.abend_time;
        return true;
    });
    walk.texts = wanted;
    return error;
}

// The keys of the entries of every file not walked, from a walk of those files alone, sorted
// by time, then file, then index.
int keys_by_time(Walk& walk, const std::vector<std::int64_t>& counts,
                 const std::vector<bool>& walked, std::vector<ListedKey>& keys) {
    for (std::size_t f = 0; f < walk.sources.size(); ++f) {
        if (counts[f] == 0 || walked[f]) continue;
        auto scan = walk.sources[f].open();
        // Stops after as many entries as the first walk counted, so entries appended since are
        // left out. With a count of 3, `left` goes 2, 1, 0 and the third visit ends the scan.
        std::int64_t left = counts[f];
        const int error =
            scan ? scan.value.each(
                       [&](const HistoryEntry& e) {
                           keys.push_back(ListedKey{e.index, e.offset, e.record.abend_time,
                                                    static_cast<std::uint32_t>(f)});
                           return --left > 0;
                       },
                       history::no_texts)
                 : scan.error;
        if (error) {
            walk.failed = walk.sources[f].name;
            return error;
        }
    }
    // after() puts the later head first for the heap; with its arguments swapped it sorts the
    // earliest key first.
    std::sort(keys.begin(), keys.end(), [](const ListedKey& x, const ListedKey& y) {
        return after(MergeHead{y.abend_time, y.file, y.index},
                     MergeHead{x.abend_time, x.file, x.index});
    });
    return 0;
}

}  // namespace

// Merges all files into one time order without holding their records. The first walk finds the
// runs, a second collects keys for files with too many of them, and the merge then takes the
// earliest head each time. The heap holds at most one head per stream.
int Walk::each_by_time(const std::function<bool(std::size_t, const HistoryEntry&)>& visit) {
    std::vector<std::int64_t> counts;
    std::vector<std::vector<TimeRun>> runs;
    int error = find_time_runs(*this, counts, runs);
    if (error) return error;
    // The files of fewest runs are walked together as long as their runs may all stay open;
    // every other file's entries are kept as keys.
    std::vector<std::size_t> by_runs;
    for (std::size_t f = 0; f < sources.size(); ++f)
        if (counts[f] > 0) by_runs.push_back(f);
    std::stable_sort(by_runs.begin(), by_runs.end(),
                     [&](std::size_t x, std::size_t y) { return runs[x].size() < runs[y].size(); });
    std::vector<bool> walked(sources.size(), false);
    std::vector<RunWalk> walks;
    for (std::size_t f : by_runs) {
        // Files come with the fewest runs first, so once one does not fit, no later one does. With
        // a limit of 8 and files of 1, 2 and 6 runs, the first two are walked with 3 scans and the
        // third goes by keys.
        if (walks.size() + runs[f].size() > reread_open_limit) break;
        walked[f] = true;
        for (const TimeRun& r : runs[f]) walks.push_back(RunWalk{r, HistoryScan{}, {}, false});
    }
    runs.clear();
    std::vector<ListedKey> keys;
    if ((error = keys_by_time(*this, counts, walked, keys))) return error;

    // The streams: each run (its head read), then the keys as the last.
    std::vector<MergeHead> heads;
    // Moves a run on by one entry and puts its new head on the heap. A finished run pushes nothing
    // and so drops out of the merge. The first call opens the file at the run's offset; later ones
    // read on from there.
    const auto step = [&](std::size_t stream) {
        RunWalk& w = walks[stream];
        if (w.run.count <= 0) return 0;
        int got = 0;
        if (!w.started) {
            auto scan = sources[w.run.file].open();
            if (!scan) {
                failed = sources[w.run.file].name;
                return scan.error;
            }
            w.scan = std::move(scan.value);
            w.started = true;
            got = w.scan.next_from(w.run.offset, w.run.index, w.head, texts);
        } else {
            got = w.scan.next(w.head, texts);
        }
        if (got < 0) {
            failed = sources[w.run.file].name;
            return -got;
        }
        // A file cut short since the first walk ends its entries there.
        if (got == 0) return w.run.count = 0, 0;
        // Counting down keeps the scan from running past its run into the next one, which is
        // another stream.
        --w.run.count;
        heads.push_back(MergeHead{w.head.record.abend_time, static_cast<std::uint32_t>(w.run.file),
                                  w.head.index, stream});
        std::push_heap(heads.begin(), heads.end(), after);
        return 0;
    };
    for (std::size_t i = 0; i < walks.size(); ++i)
        if ((error = step(i))) return error;
    const std::size_t key_stream = walks.size();
    std::size_t next_key = 0;
    const auto push_key = [&] {
        if (next_key >= keys.size()) return;
        const ListedKey& k = keys[next_key];
        heads.push_back(MergeHead{k.abend_time, k.file, k.index, key_stream});
        std::push_heap(heads.begin(), heads.end(), after);
    };
    push_key();
    HistoryEntry again;
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), after);
        const MergeHead head = heads.back();
        heads.pop_back();
        if (head.stream == key_stream) {
            // `next_key` moves on before the visit, so push_key() afterwards offers the following
            // key. The key holds no record, so the entry is read again here.
            const ListedKey& k = keys[next_key++];
            if ((error = entry_at(k.file, k.offset, k.index, again))) return error;
            if (!visit(k.file, again)) return 0;
            push_key();
            continue;
        }
        const RunWalk& w = walks[head.stream];
        if (!visit(w.run.file, w.head)) return 0;
        // Only after the visit: the step overwrites `w.head`, the entry just given.
        if ((error = step(head.stream))) return error;
    }
    return 0;
}

void Walk::skip(const std::string& name, int error) {
    // Counted even when there is no stream to report to, since finish_walk takes its status from
    // the count.
    ++skipped;
    if (err) *err << "vigilor-report: " << name << ": " << read_error_text(error) << "; skipped\n";
}

namespace {

// Adds the file unless it is one already added; a second naming of it is said and dropped.
// `seen` maps the device and inode of each file added to its place.
void add_source(const Run& run, Walk& walk, std::map<std::pair<dev_t, ino_t>, std::size_t>& seen,
                Source source) {
    // A file that cannot be looked at has no identity and is added without the check for a second
    // naming. As the --history files are added before the fleet, one named both ways stays a
    // --history, whose read failure ends the walk.
    source.identity = identity_of(source.path);
    if (const auto& id = source.identity) {
        auto [at, added] = seen.emplace(*id, walk.sources.size());
        if (!added) {
            run.err << "vigilor-report: " << source.name << " is the same file as "
                    << walk.sources[at->second].name << "; it is read once\n";
            return;
        }
    }
    walk.sources.push_back(std::move(source));
}

}  // namespace

std::optional<Walk> open_sources(const Run& run, const Dates& dates, int& status) {
    Walk walk;
    walk.dates = dates;
    walk.skip_unreadable = run.common.skip_unreadable;
    walk.err = &run.err;
    std::map<std::pair<dev_t, ino_t>, std::size_t> seen;
    for (const auto& name : run.common.histories) {
        auto path = history_host_path(name);
        if (!path) {
            status = run.file_error(name, unmapped_volume_reason(name));
            return std::nullopt;
        }
        // Opened once to know it can be read before anything is written; closed again.
        if (auto scan = HistoryScan::open(*path); !scan) {
            status = run.file_error(name, read_error_text(scan.error));
            return std::nullopt;
        }
        add_source(run, walk, seen, Source{name, *path, false, {}});
    }
    for (const auto& path : run.common.fleet) {
        // An unreadable fleet file is skipped with a message, where an unreadable --history above
        // ends the run.
        if (auto scan = HistoryScan::open(path); !scan) {
            walk.skip(path.string(), scan.error);
            continue;
        }
        add_source(run, walk, seen, Source{path.string(), path, true, {}});
    }
    return walk;
}

std::optional<Walk> start_walk(const Run& run, const DateOptions& period, const std::string& output,
                               int& status, std::optional<Dates> dates) {
    // The printer takes reports only; a file of that name is ./LPT1.
    if (platform::is_printer_name(output)) {
        status = run.usage("--output " + output + ": only report prints");
        return std::nullopt;
    }
    if (!dates) dates = read_dates(run, period, status);
    if (!dates) return std::nullopt;
    auto opened = open_sources(run, *dates, status);
    if (!opened) return std::nullopt;
    Walk& walk = *opened;
    walk.output_name = output;
    // The output is opened last, once the dates and every --history have passed, so a failure in
    // those never reaches it. It is told which files are read.
    OutputFiles files;
    for (const auto& source : walk.sources) files.read.push_back(source.path);
    if (!run.common.histories.empty()) files.console.history = run.common.histories.front();
    std::string reason;
    walk.output = CommandOutput::open(output, run.out, files, reason);
    if (!walk.output) {
        status = run.file_error(output, reason);
        return std::nullopt;
    }
    return opened;
}

// Checks in order of weight: a failed write, then a failed read, then the commit, so output is
// committed only when both went well. A failed write to standard output gives the status without a
// message.
int finish_walk(const Run& run, Walk& walk, int read_error) {
    CommandOutput& output = *walk.output;
    int write_error = stream_error(output.stream());
    if (write_error && !output.to_file()) return exit_file_error;
    if (write_error) return run.file_error(walk.output_name, std::strerror(write_error));
    if (read_error) return run.file_error(walk.failed, read_error_text(read_error));
    std::string reason;
    if (output.commit(reason))
        return output.to_file() ? run.file_error(walk.output_name, reason) : exit_file_error;
    // Damage is reported after the commit: the output is kept, but the status still says that a
    // history did not read whole.
    for (const auto& [name, tail] : walk.damaged)
        run.file_error(
            name, tail.stopped
                      ? "the walk stopped at byte " + std::to_string(tail.offset) +
                            ", at a record that does not read as a history's; " +
                            std::to_string(tail.after) + " bytes after it were left unread"
                      : "the record at byte " + std::to_string(tail.offset) +
                            " does not read as one the server module wrote; the " +
                            std::to_string(tail.after) + " bytes after it were read as they stand");
    // Skipped files fail the run unless `skip_unreadable` accepts them; damaged ones fail it
    // either way.
    const bool skipped = walk.skipped > 0 && !walk.skip_unreadable;
    return walk.damaged.empty() && !skipped ? exit_success : exit_file_error;
}

}  // namespace vigilor::cli
