#include "cli/list_follow.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "cli/history_set.h"
#include "cli/messages.h"
#include "history/growing_history.h"
#include "history/history_file.h"
#include "history/history_shape.h"
#include "history/watched_path.h"
#include "platform/fd.h"

namespace vigilor::cli {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

using history::short_entry_wait;
constexpr auto check_period = history::path_check_period;
constexpr auto fleet_search_period = seconds(5);

volatile sig_atomic_t stop_requested = 0;
extern "C" void request_stop(int) {
    stop_requested = 1;
}

// One followed history and what is kept of it between checks.
struct Followed {
    std::size_t source = 0;  // in the walk's sources
    std::string name;
    std::filesystem::path path;
    std::string file_name;   // the path's last part: its name in its directory
    bool reopen = false;     // a network volume: opened for each check
    int watch = -1;          // its directory's inotify watch, -1 while it has none
    bool present = false;    // the path held the file at the last check
    bool announced = false;  // a removal was reported
    history::FileIdentity identity;
    std::uint64_t size = 0;
    timespec mtime{};
    Clock::time_point grew;      // when its size last changed
    std::uint64_t next = 0;      // offset of the next entry to read
    std::int64_t index = 0;      // its index
    std::uint64_t seen = 0;      // the bytes the entries read so far reached
    std::uint64_t quiet_to = 0;  // entries ending here or before were printed before a cut
    bool ended = false;          // an entry with a negative screen count: nothing follows it
    std::optional<history::EntryRow> first, last;
    Clock::time_point due;
    void restart() {
        next = 0;
        index = 0;
        seen = 0;
        quiet_to = 0;
        ended = false;
        first.reset();
        last.reset();
    }
};

class Follower {
  public:
    Follower(Run& run, Walk& walk, const FollowOptions& options)
        : run_(run),
          walk_(walk),
          options_(options),
          matcher_(options.query),
          out_(walk.output->stream()),
          writer_(out_, options.format, options.layout) {
        if (!mode_.poll_only) inotify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        walk_.texts = matcher_.texts() | options.texts | ListWriter::texts_of(options.format);
    }

    int run();
    // Standard output was a pipe or socket whose reader left while nothing was being written.
    bool reader_gone() const { return reader_gone_; }

  private:
    void add(std::size_t source, const std::string& name, const std::filesystem::path& path);
    void watch(Followed& f);
    void stagger();
    // The first entries: read up to the last complete one, the last N matching printed.
    int start();
    // Checks one file and prints what it gained: 0, or the errno of a failed read.
    int check(Followed& f, Clock::time_point now);
    // Reads the entries from f.next on; `emit` gets each one.
    int read_on(Followed& f, Clock::time_point now,
                const std::function<bool(const HistoryEntry&)>& emit);
    bool changed_in_place(Followed& f);
    void notice(const Followed& f, const char* what);
    bool selects(const HistoryEntry& e) const;
    bool print(const Followed& f, const HistoryEntry& e);
    void search_fleet();
    void drain_events(Clock::time_point now);
    std::optional<std::int64_t> calendar_now() const;

    Run& run_;
    Walk& walk_;
    const FollowOptions& options_;
    ListMatcher matcher_;
    std::ostream& out_;
    ListWriter writer_;
    platform::Fd inotify_;
    history::WatchMode mode_ = history::watch_mode();
    std::vector<Followed> files_;
    std::map<int, std::filesystem::path> watched_;  // watch -> directory
    std::set<std::filesystem::path> known_;         // the paths followed
    Clock::time_point started_ = Clock::now();
    Clock::time_point next_search_;
    bool write_failed_ = false;
    bool reader_gone_ = false;
};

void Follower::add(std::size_t source, const std::string& name, const std::filesystem::path& path) {
    Followed f;
    f.source = source;
    f.name = name;
    f.path = path;
    f.file_name = path.filename().string();
    f.reopen = history::reopens(path, mode_);
    known_.insert(path);
    files_.push_back(std::move(f));
}

void Follower::watch(Followed& f) {
    if (!inotify_.valid() || f.watch >= 0 || f.reopen) return;
    const int wd = history::watch_directory_of(inotify_.get(), f.path);
    // At the watch limit (or without the directory) the file is polled alone.
    if (wd < 0) return;
    f.watch = wd;
    watched_[wd] = history::directory_of(f.path);
}

// The checks of many files spread over the second.
void Follower::stagger() {
    const auto now = Clock::now();
    const auto n = static_cast<long>(files_.size());
    for (long i = 0; i < n; ++i)
        files_[static_cast<std::size_t>(i)].due =
            now + std::chrono::duration_cast<Clock::duration>(check_period) * i / n;
}

void Follower::notice(const Followed& f, const char* what) {
    out_.flush();
    run_.err << "vigilor-report: " << f.name << ": " << what << "\n";
    run_.err.flush();
}

bool Follower::selects(const HistoryEntry& e) const {
    return matcher_.matches(e) && (!options_.selects || options_.selects(e));
}

bool Follower::print(const Followed& f, const HistoryEntry& e) {
    if (!selects(e)) return true;
    writer_.row(e, f.name);
    out_.flush();
    if (!out_) write_failed_ = true;
    return !write_failed_;
}

std::optional<std::int64_t> Follower::calendar_now() const {
    return walk_.dates.now + std::chrono::duration_cast<seconds>(Clock::now() - started_).count();
}

int Follower::read_on(Followed& f, Clock::time_point now,
                      const std::function<bool(const HistoryEntry&)>& emit) {
    if (f.ended || f.next >= f.size) return 0;
    auto opened = history::HistoryReader::open_file(f.path);
    if (!opened) return opened.error == ENOENT ? 0 : opened.error;
    history::HistoryReader& reader = opened.value;
    // Another file than the one stat saw: the next check tells what happened.
    if (reader.identity() != f.identity) return 0;
    HistoryEntry e;
    while (!f.ended && f.next < f.size) {
        history::AppendedEntry appended;
        const long long got = history::read_appended(reader, f.next, f.index, f.size,
                                                     now - f.grew >= short_entry_wait, appended);
        if (got < 0) return static_cast<int>(-got);
        if (got == 0) break;
        e.index = f.index;
        e.offset = f.next;
        history::decode_record_into(reader.record_bytes(), e.record, walk_.texts);
        e.screens = appended.screens;
        const history::EntryRow row = reader.current_row();
        if (f.index == 0) f.first = row;
        f.last = row;
        f.seen = std::min(appended.end, f.size);
        f.ended = appended.last;
        f.next = appended.end;
        ++f.index;
        if (appended.end > f.quiet_to && !emit(e)) return 0;
    }
    return 0;
}

// Whether the record read last, or the first, no longer has the bytes it had: the file was
// rewritten, whatever its size and inode say.
bool Follower::changed_in_place(Followed& f) {
    if (!f.last) return false;
    auto opened = history::HistoryReader::open_file(f.path);
    if (!opened) return false;
    if (opened.value.identity() != f.identity) return false;
    if (opened.value.read_entry(*f.last) == history::EntryCheck::changed) return true;
    return f.first && opened.value.read_entry(*f.first) == history::EntryCheck::changed;
}

int Follower::check(Followed& f, Clock::time_point now) {
    watch(f);
    const history::PathState s = history::state_of(f.path, f.reopen);
    if (s.error == ENOENT) {
        if (f.present && !f.announced) notice(f, "history file removed; waiting for it");
        f.present = false;
        f.announced = true;
        f.restart();
        return 0;
    }
    if (s.error) return s.error;
    // Made again after a removal, or another file renamed over the path.
    if ((!f.present && f.announced) || (f.present && s.identity != f.identity)) {
        notice(f, "history file replaced; reading it from the start");
        f.restart();
    } else if (f.present && s.size < f.seen) {
        // Cut short: the entries that stood wholly before the cut were printed already, unless
        // the first record changed too (then it is another history).
        f.identity = s.identity;
        const bool first_kept = !changed_in_place(f);
        notice(f, first_kept ? "history file truncated; reading on after what is left"
                             : "history file replaced; reading it from the start");
        f.restart();
        if (first_kept) f.quiet_to = s.size;
    } else if (f.present &&
               (s.size != f.size || !history::same_time(s.mtime, f.mtime) || f.reopen)) {
        f.identity = s.identity;
        if (changed_in_place(f)) {
            notice(f, "history file replaced; reading it from the start");
            f.restart();
        }
    }
    if (!f.present || s.size != f.size) f.grew = now;
    f.present = true;
    f.announced = false;
    f.identity = s.identity;
    f.size = s.size;
    f.mtime = s.mtime;
    return read_on(f, now, [&](const HistoryEntry& e) { return print(f, e); });
}

void Follower::search_fleet() {
    if (walk_.sources.empty()) return;
    const std::string& dir = run_.common.histories_dir;
    if (dir.empty()) return;
    auto found = histories_under(dir);
    if (!found) return;
    bool added = false;
    for (const auto& path : found.value) {
        if (known_.count(path)) continue;
        // A file followed already by another name (a --history that is also a fleet member).
        const history::PathState s = history::state_of(path, false);
        if (!s.error && std::any_of(files_.begin(), files_.end(), [&](const Followed& f) {
                return f.present && f.identity == s.identity;
            })) {
            known_.insert(path);
            continue;
        }
        add(walk_.sources.size(), path.string(), path);
        Followed& f = files_.back();
        // A new server's history: every entry in it is news.
        f.announced = false;
        f.present = false;
        f.grew = Clock::now();
        added = true;
    }
    if (added) stagger();
}

void Follower::drain_events(Clock::time_point now) {
    // Only an event about a file's own name (or its directory, or an overflowed queue) makes
    // it due: the files sharing a directory's watch are each asked about.
    std::multimap<int, Followed*> by_watch;
    for (auto& f : files_)
        if (f.watch >= 0) by_watch.emplace(f.watch, &f);
    bool overflow = false;
    history::drain_events(inotify_.get(), [&](int wd, std::uint32_t mask, std::string_view name) {
        if (mask & IN_Q_OVERFLOW) overflow = true;
        if (mask & IN_IGNORED) watched_.erase(wd);
        const auto [from, to] = by_watch.equal_range(wd);
        for (auto it = from; it != to; ++it)
            if (history::event_concerns(mask, name, it->second->file_name)) it->second->due = now;
    });
    for (auto& f : files_) {
        if (f.watch >= 0 && !watched_.count(f.watch)) f.watch = -1;
        if (overflow) f.due = now;
    }
}

int Follower::start() {
    const auto now = Clock::now();
    for (std::size_t i = 0; i < walk_.sources.size(); ++i)
        add(i, walk_.sources[i].name, walk_.sources[i].path);
    ListSelection selection(options_.query, files_.size());
    for (auto& f : files_) {
        const history::PathState s = history::state_of(f.path, f.reopen);
        if (s.error) return s.error;
        f.present = true;
        f.identity = s.identity;
        f.size = s.size;
        f.mtime = s.mtime;
        // A file that has not grown for a while is taken to have stopped growing then.
        const auto age =
            std::chrono::system_clock::now() -
            std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    seconds(s.mtime.tv_sec) + std::chrono::nanoseconds(s.mtime.tv_nsec)));
        f.grew = now - std::chrono::duration_cast<Clock::duration>(std::max(age, age.zero()));
        int error = read_on(f, now, [&](const HistoryEntry& e) {
            if (selects(e)) selection.add(f.source, e);
            return true;
        });
        if (error) {
            walk_.failed = f.name;
            return error;
        }
    }
    writer_.begin();
    HistoryEntry e;
    for (const ListedKey& key : selection.finish()) {
        int error = walk_.entry_at(key.file, key.offset, key.index, e);
        if (error) return error;
        writer_.row(e, walk_.sources[key.file].name);
    }
    // No descriptor stays open while it follows.
    for (auto& scan : walk_.rereads) scan.reset();
    walk_.reread_open.clear();
    out_.flush();
    if (!out_) write_failed_ = true;
    return 0;
}

int Follower::run() {
    int error = start();
    if (error || write_failed_) return error;
    for (auto& f : files_) watch(f);
    stagger();
    next_search_ = Clock::now() + fleet_search_period;
    const auto until = walk_.dates.until;
    // SIGINT and SIGTERM reach the program only while it waits, so that none falls between a
    // look at the flag and the wait.
    sigset_t blocked, old_mask, during_wait;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &old_mask);
    during_wait = old_mask;
    sigdelset(&during_wait, SIGINT);
    sigdelset(&during_wait, SIGTERM);
    struct sigaction stop {
    }, old_int{}, old_term{};
    stop.sa_handler = request_stop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, &old_int);
    sigaction(SIGTERM, &stop, &old_term);
    stop_requested = 0;
    // A pipe or socket whose reader has left tells poll so (POLLERR, POLLHUP) while nothing is
    // written: the follow ends then, as its next write would end it, instead of waiting for an
    // ABEND that may be weeks away. Nothing else of standard output is looked at.
    struct stat out_stat {};
    const bool out_is_pipe = ::fstat(STDOUT_FILENO, &out_stat) == 0 &&
                             (S_ISFIFO(out_stat.st_mode) || S_ISSOCK(out_stat.st_mode));
    while (!stop_requested && !write_failed_) {
        auto now = Clock::now();
        if (until && *calendar_now() > *until) break;
        if (!run_.common.histories_dir.empty() && now >= next_search_) {
            search_fleet();
            next_search_ = now + fleet_search_period;
        }
        for (auto& f : files_) {
            if (f.due > now) continue;
            f.due = now + check_period;
            error = check(f, now);
            if (error) {
                walk_.failed = f.name;
                break;
            }
            if (write_failed_) break;
        }
        if (error || write_failed_) break;
        auto wake = now + check_period;
        for (const auto& f : files_) wake = std::min(wake, f.due);
        if (!run_.common.histories_dir.empty()) wake = std::min(wake, next_search_);
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - Clock::now());
        if (until) {
            const auto left = seconds(*until - *calendar_now() + 1);
            wait = std::min<std::chrono::nanoseconds>(wait, left);
        }
        wait = std::max(wait, std::chrono::nanoseconds(0));
        timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                         static_cast<long>(wait.count() % 1000000000)};
        pollfd pfds[2] = {{inotify_.valid() ? inotify_.get() : -1, POLLIN, 0},
                          {out_is_pipe ? STDOUT_FILENO : -1, 0, 0}};
        int ready = ::ppoll(pfds, 2, &timeout, &during_wait);
        if (ready > 0 && (pfds[1].revents & (POLLERR | POLLHUP))) {
            reader_gone_ = true;
            break;
        }
        if (ready > 0 && (pfds[0].revents & POLLIN)) drain_events(Clock::now());
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGTERM, &old_term, nullptr);
    return error;
}

}  // namespace

int follow_list(Run& run, Walk& walk, const FollowOptions& options) {
    Follower follower(run, walk, options);
    int read_error = follower.run();
    // Quietly, with the status a failed write to a closed pipe gives.
    if (follower.reader_gone() && !read_error) return exit_file_error;
    return finish_walk(run, walk, read_error);
}

}  // namespace vigilor::cli
