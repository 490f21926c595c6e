// Writes a demo ABEND.HST: a dozen ABENDs of two file servers over a few months, each with one
// to four saved server screens; or a second, busier history of three servers in which the same
// faults recur in other worker processes, at other addresses and on other servers, as the
// console's ABEND Groups and `vigilor-report groups` show them.
//   mkdemo_history OUT_FILE
//   mkdemo_history --repeats OUT_FILE                   the second demo history
//   mkdemo_history --bench N M OUT_FILE [SIGNATURES [addresses]]
//       N entries of M screens each, for the benchmarks, of 12 or SIGNATURES faults; with
//       "addresses" every reason names another address (the same faults, no text twice)
//   mkdemo_history --append [--split N] [--pause MS] [--only N] [--from N] SERVER TIME OUT_FILE
//       one more ABEND of SERVER at TIME (calendar seconds) written at the end of OUT_FILE in
//       place, as the server module appends it (the file is made when there is none): the first
//       N bytes of the entry (740 unless told: its record), a pause of MS milliseconds, then the
//       rest (its screens); with --only N the first N bytes and nothing more (a fragment, or a
//       record whose screens never come), with --from N the entry's bytes from N on (the rest
//       of such an entry)
//   mkdemo_history --truncate K OUT_FILE    cuts OUT_FILE after its first K entries, in place
//   mkdemo_history --replace OUT_FILE       the demo history put in place of OUT_FILE by a
//                                           rename (another file at the same path)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "history/history_file.h"
#include "history/history_record.h"
#include "platform/file_io.h"
#include "platform/save_file.h"
#include "tools/mkdemo_history_edit.h"
#include "tools/mkdemo_history_screens.h"

namespace {

using namespace vigilor;
using history::AbendRecord;
using history::SavedScreen;

// One row of the demo table. write_demo uses every field; write_bench takes only the downtime, the
// reason and the two numbers from it.
struct DemoAbend {
    int server;  // index into the servers
    int year, month, day, hour, minute, second;
    int downtime_minutes;
    const char* reason;
    std::int32_t exception_number;  // below 32: the processor's own
    std::int32_t error_code;
    const char* process;
    const char* screens;  // one letter per screen: C console, M monitor, I install, P print
};

const tools::DemoServer servers[] = {
    {"ACCT_FS1", "Novell NetWare v3.12", "(250 user)", "8/12/93", 212, 6000},
    {"ENG_FS2", "Novell NetWare v4.10", "(100 user)", "November 8, 1994", 87, 11250},
    {"SALES_FS3", "Novell NetWare v4.10", "(50 user)", "November 8, 1994", 154, 4800},
};

// The rows run from oldest to newest, and write_demo writes them in this order, so a new row
// belongs at its place in time.
const DemoAbend abends[] = {
    {0, 1996, 1, 9, 14, 32, 7, 26, "Page Fault", 14, 2, "Server 03", "CM"},
    {1, 1996, 1, 17, 3, 18, 41, 312,
     "Cache memory allocator exceeded the minimum cache buffer "
     "limit",
     255, 0, "Polling", "CMI"},
    {0, 1996, 1, 30, 9, 5, 0, 18, "General Protection", 13, 0, "Server 01", "C"},
    {1, 1996, 2, 6, 16, 47, 12, 45, "Invalid Opcode", 6, 0, "Remirror", "CP"},
    {0, 1996, 2, 14, 11, 2, 55, 9, "Free called with invalid memory pointer", 64, 0, "Server 05",
     "CMP"},
    {0, 1996, 2, 27, 22, 10, 3, 95, "Non-Maskable Interrupt", 2, 0, "Server 02", "CM"},
    {1, 1996, 3, 4, 8, 59, 30, 14, "Attempt to release a semaphore that was not locked", 255, 7,
     "Server 07", "CMIP"},
    {0, 1996, 3, 12, 13, 25, 48, 33, "Divide Overflow", 0, 0, "PSERVER Main", "CP"},
    {1, 1996, 3, 21, 0, 30, 0, 480, "Short term memory allocator is out of memory", 255, 0,
     "Server 01", "C"},
    {0, 1996, 4, 2, 10, 15, 0, 21, "Page Fault", 14, 0, "MONITOR Main", "CM"},
    {1, 1996, 4, 11, 19, 44, 16, 63, "Stack Exception", 12, 0, "Server 04", "CMI"},
    {0, 1996, 4, 23, 7, 51, 9, 12, "Lost a hardware interrupt on the disk driver", 96, 3,
     "Server 02", "CMPI"},
};

// The faults of the second history. `reason` may hold a %08X for the faulting address, and
// `process` a %02d for the worker process.
struct DemoFault {
    const char* reason;
    std::int32_t exception_number;
    std::int32_t error_code;
    const char* process;
    int downtime_minutes;
    const char* screens;
};

const DemoFault faults[] = {
    {"Page Fault at 0x%08X in CLIB.NLM", 14, 2, "Server %02d", 24, "CM"},
    {"General Protection", 13, 0, "Server %02d", 16, "C"},
    {"Cache memory allocator exceeded the minimum cache buffer limit", 255, 0, "Polling", 290,
     "CMI"},
    {"Lost a hardware interrupt on the disk driver", 96, 3, "Server %02d", 11, "CMP"},
    {"Invalid Opcode", 6, 0, "Remirror", 44, "CP"},
    {"Stack Exception", 12, 0, "Server %02d", 61, "CM"},
};

// One ABEND of the second history: which server, which fault, days and minutes after its
// start, and the worker process and address that vary.
struct Repeat {
    int server, fault;
    int day, minute;
    int worker;
    unsigned address;
};

// Three months from 1996-02-01; the page fault strikes all three servers in ever other worker
// processes, and more often in the last month.
const Repeat repeats[] = {
    {0, 0, 0, 610, 3, 0x0012AB40},
    {1, 2, 2, 1290, 0, 0},
    {2, 1, 4, 540, 1, 0},
    {0, 0, 7, 795, 5, 0x0012AB40},
    {1, 3, 9, 75, 2, 0},
    {2, 0, 12, 905, 7, 0x00409C10},
    {0, 1, 15, 1000, 2, 0},
    {1, 0, 18, 420, 11, 0x0012AB44},
    {2, 2, 21, 1395, 0, 0},
    {0, 4, 24, 200, 0, 0},
    {1, 0, 27, 660, 4, 0x00409C10},
    {2, 3, 30, 310, 6, 0},
    {0, 0, 33, 860, 9, 0x0012AB40},
    {1, 1, 36, 1130, 3, 0},
    {2, 0, 39, 505, 2, 0x0012AB48},
    {0, 5, 42, 745, 8, 0},
    {1, 2, 45, 15, 0, 0},
    {2, 0, 48, 980, 10, 0x00409C10},
    {0, 0, 51, 470, 1, 0x0012AB40},
    {1, 3, 54, 1250, 5, 0},
    {2, 1, 57, 655, 4, 0},
    {0, 0, 60, 830, 12, 0x0012AB44},
    {1, 0, 62, 390, 6, 0x00409C10},
    {2, 0, 64, 1105, 3, 0x0012AB40},
    {0, 1, 66, 240, 7, 0},
    {1, 0, 68, 940, 9, 0x00409C14},
    {2, 2, 70, 1320, 0, 0},
    {0, 0, 72, 575, 2, 0x0012AB40},
    {1, 0, 74, 700, 8, 0x00409C10},
    {2, 0, 76, 1015, 5, 0x0012AB44},
    {0, 3, 78, 130, 4, 0},
    {1, 0, 80, 880, 1, 0x00409C10},
    {2, 0, 82, 460, 11, 0x0012AB40},
    {0, 0, 84, 1190, 6, 0x0012AB48},
    {1, 1, 86, 350, 10, 0},
    {2, 0, 88, 765, 2, 0x00409C10},
};

// Turns a calendar date with month and day counted from 1 into seconds since 1970. timegm reads
// the fields as UTC, so the result does not depend on the time zone of the machine. tm counts
// years from 1900 and months from 0: January 1996 becomes 96 and 0.
std::int32_t utc_time(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<std::int32_t>(timegm(&tm));
}

// Register values as the server's stack dump gave them: code in the OS's address range, the
// stack near the top of memory, a few registers holding -1 or a small count.
void fill_registers(AbendRecord& r, unsigned seed) {
    // A linear congruential generator: unsigned arithmetic wraps, so one seed gives the same
    // registers on every run. The lowest four bits are dropped because they repeat after a few
    // steps. The state is captured by reference, so the tests of seed below see the latest step.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 4;
    };
    r.info_flags = static_cast<std::int32_t>(next() % 4);
    r.edi = static_cast<std::int32_t>(0x00A3F000u + next() % 0x1000u);
    // Each step flips bit 0 of the state, so after two draws it is again that of the seed passed
    // in: odd seeds give -1, even ones draw a count from 0 to 255. The -1 case takes no draw,
    // which shifts all the values after it.
    r.esi = (seed & 1) ? -1 : static_cast<std::int32_t>(next() % 256);
    r.ebp = static_cast<std::int32_t>(0x00F1E000u + next() % 0x800u);
    // Derived from ebp so that the stack pointer lies 64 to 319 bytes below it.
    r.esp = r.ebp - static_cast<std::int32_t>(0x40 + next() % 0x100);
    r.ebx = static_cast<std::int32_t>(next() % 0x10000);
    r.edx = static_cast<std::int32_t>(0x000003F0u + next() % 8);
    r.ecx = static_cast<std::int32_t>(next() % 64);
    r.eax = (seed & 2) ? static_cast<std::int32_t>(0xFFFFFFF2u) : 0;
    r.eip = static_cast<std::int32_t>(0x0001A000u + next() % 0x40000u);
    // Exactly one of bits 6 and 7 is added, never both.
    r.eflags = static_cast<std::int32_t>(0x00010202u | (next() % 2 ? 0x40u : 0x80u));
    for (auto& b : r.stack_bytes) b = static_cast<std::uint8_t>(next());
}

// Any letter without a case of its own gives a console screen, 'C' included. Only that screen is
// drawn from the record; the install screen takes no number.
SavedScreen make_screen(char kind, const tools::DemoServer& s, const AbendRecord& r, int n) {
    switch (kind) {
        case 'M':
            return tools::monitor_screen(s, n);
        case 'I':
            return tools::install_screen(s);
        case 'P':
            return tools::print_server_screen(s, n);
        default:
            return tools::console_screen(s, r, n);
    }
}

// Adds one entry to the end of out: the encoded record, then its screens in order, with nothing
// between. Lengths are passed explicitly so that zero bytes are kept. The caller sets screen_count
// to match screens beforehand, as the record is encoded first.
void append(std::string& out, const AbendRecord& r, const std::vector<SavedScreen>& screens) {
    auto rb = history::encode_record(r);
    out.append(reinterpret_cast<const char*>(rb.bytes().data()), rb.bytes().size());
    for (const auto& s : screens) {
        auto sb = history::encode_screen(s);
        out.append(reinterpret_cast<const char*>(sb.data()), sb.size());
    }
}

// One demo ABEND of `server` at `abend_time`, its record and screens; `n` (its place in the
// file) varies the restore seconds and the screens.
std::string demo_entry(const tools::DemoServer& server, const DemoAbend& a, std::int32_t abend_time,
                       int n) {
    AbendRecord r;
    r.server_name = server.name;
    r.abend_time = abend_time;
    r.restore_time = r.abend_time + a.downtime_minutes * 60 + (n * 17) % 60;
    r.abend_reason = a.reason;
    r.os_version_1 = server.os_version_1;
    r.os_version_2 = server.os_version_2;
    r.os_version_3 = server.os_version_3;
    r.running_process = a.process;
    r.exception_number = a.exception_number;
    r.error_code = a.error_code;
    fill_registers(r, static_cast<unsigned>(r.abend_time));
    std::vector<SavedScreen> screens;
    for (const char* k = a.screens; *k; ++k) screens.push_back(make_screen(*k, server, r, n));
    r.screen_count = static_cast<std::int32_t>(screens.size());
    std::string out;
    append(out, r, screens);
    return out;
}

int save(const char* out_path, const std::string& bytes) {
    auto st = platform::save_file(out_path, bytes, 0644);
    if (!st) {
        std::fprintf(stderr, "mkdemo_history: cannot write %s (errno %d)\n", out_path, st.error);
        return 1;
    }
    return 0;
}

int write_demo(const char* out_path) {
    std::string out;
    int n = 0;
    for (const auto& a : abends) {
        out += demo_entry(servers[a.server], a,
                          utc_time(a.year, a.month, a.day, a.hour, a.minute, a.second), n);
        ++n;
    }
    return save(out_path, out);
}

int write_repeats(const char* out_path) {
    std::string out;
    const std::int32_t start = utc_time(1996, 2, 1, 0, 0, 0);
    int n = 0;
    for (const auto& a : repeats) {
        const auto& f = faults[a.fault];
        char reason[96], process[32];
        std::snprintf(reason, sizeof reason, f.reason, a.address);
        std::snprintf(process, sizeof process, f.process, a.worker);
        const DemoAbend abend{a.server,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              f.downtime_minutes,
                              reason,
                              f.exception_number,
                              f.error_code,
                              process,
                              f.screens};
        out += demo_entry(servers[a.server], abend, start + a.day * 86400 + a.minute * 60, n);
        ++n;
    }
    return save(out_path, out);
}

// One more ABEND at the end of a history, as the server module appends it, in place: the first
// demo ABEND's fault, of the named server (a demo server's versions and screens when the name
// is one of theirs, the first one's otherwise) at the given calendar time.
int append_entry(const char* server_name, std::int32_t abend_time, const char* out_path,
                 const tools::AppendSteps& steps) {
    tools::DemoServer server = servers[0];
    for (const auto& s : servers)
        if (s.name == server_name) server = s;
    server.name = server_name;
    return tools::append_in_place(demo_entry(server, abends[0], abend_time, 0), out_path, steps);
}

// Large files are streamed: one entry at a time, the same screens for every entry.
// With `signatures`, the reasons end in a word of letters that takes that many values, so that
// the file holds that many fault signatures; with `addresses` each reason ends in an address
// of its own as well.
int write_bench(long entries, long screens_each, const char* out_path, long signatures,
                bool addresses) {
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "mkdemo_history: cannot create %s\n", out_path);
        return 1;
    }
    const auto& server = servers[0];
    AbendRecord r;
    r.server_name = server.name;
    r.os_version_1 = server.os_version_1;
    r.os_version_2 = server.os_version_2;
    r.os_version_3 = server.os_version_3;
    r.running_process = "Server 01";
    r.screen_count = static_cast<std::int32_t>(screens_each);
    std::vector<SavedScreen> screens;
    for (long i = 0; i < screens_each; ++i)
        screens.push_back(make_screen("CMIP"[i % 4], server, r, static_cast<int>(i)));
    std::string entry;
    const std::int32_t start = utc_time(1995, 1, 1, 0, 0, 0);
    for (long i = 0; i < entries; ++i) {
        const long kind = signatures > 0 ? i % signatures : i;
        const auto& a = abends[static_cast<std::size_t>(kind) % std::size(abends)];
        // The times repeat after 750,000 entries, so that every ABEND and restore time of a
        // file of any size stays inside the 32-bit calendar (before 2038).
        r.abend_time = start + static_cast<std::int32_t>(i % 750000) * 1777;
        r.restore_time = r.abend_time + a.downtime_minutes * 60;
        r.abend_reason = a.reason;
        if (signatures > 0) {
            r.abend_reason += " in ";
            for (long k = kind; k > 0 || r.abend_reason.back() == ' '; k /= 26)
                r.abend_reason += static_cast<char>('a' + k % 26);
        }
        if (addresses) {
            char at[16];
            std::snprintf(at, sizeof at, " 0x%08lX", static_cast<unsigned long>(i) & 0xFFFFFFFFul);
            r.abend_reason += at;
        }
        r.exception_number = a.exception_number;
        r.error_code = a.error_code;
        fill_registers(r, static_cast<unsigned>(i));
        entry.clear();
        append(entry, r, screens);
        out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "mkdemo_history: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: mkdemo_history OUT_FILE\n"
                 "       mkdemo_history --repeats OUT_FILE\n"
                 "       mkdemo_history --bench ENTRIES SCREENS_EACH OUT_FILE [SIGNATURES "
                 "[addresses]]\n"
                 "       mkdemo_history --append [--split N] [--pause MS] [--only N] [--from N] "
                 "SERVER TIME OUT_FILE\n"
                 "       mkdemo_history --truncate ENTRIES OUT_FILE\n"
                 "       mkdemo_history --replace OUT_FILE\n");
    return 2;
}

bool number(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return *text && !*end && errno == 0 && value >= 0;
}

int append_command(int argc, char** argv) {
    tools::AppendSteps steps;
    int i = 2;
    for (; i + 1 < argc - 3; i += 2) {
        std::string flag = argv[i];
        long* value = flag == "--split"   ? &steps.split
                      : flag == "--pause" ? &steps.pause_ms
                      : flag == "--only"  ? &steps.only
                      : flag == "--from"  ? &steps.from
                                          : nullptr;
        if (!value || !number(argv[i + 1], *value)) return usage();
    }
    if (i != argc - 3) return usage();
    char* end = nullptr;
    long long at = std::strtoll(argv[argc - 2], &end, 10);
    if (*end || at < 0 || at > INT32_MAX || !*argv[argc - 3]) return usage();
    return append_entry(argv[argc - 3], static_cast<std::int32_t>(at), argv[argc - 1], steps);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1][0] != '-') return write_demo(argv[1]);
    if (argc == 3 && std::string(argv[1]) == "--repeats") return write_repeats(argv[2]);
    if (argc >= 5 && argc <= 7 && std::string(argv[1]) == "--bench") {
        char* end = nullptr;
        long n = std::strtol(argv[2], &end, 10);
        if (*end || n < 0) return usage();
        long m = std::strtol(argv[3], &end, 10);
        if (*end || m < 0 || m > 1000) return usage();
        long k = 0;
        if (argc >= 6) {
            k = std::strtol(argv[5], &end, 10);
            if (*end || k < 1) return usage();
        }
        if (argc == 7 && std::string(argv[6]) != "addresses") return usage();
        return write_bench(n, m, argv[4], k, argc == 7);
    }
    if (argc >= 5 && std::string(argv[1]) == "--append") return append_command(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--truncate") {
        long keep = 0;
        if (!number(argv[2], keep)) return usage();
        return tools::truncate_entries(keep, argv[3]);
    }
    if (argc == 3 && std::string(argv[1]) == "--replace") return write_demo(argv[2]);
    return usage();
}
