/* The floor of vigilor-report's streamed outputs: the least a program can do to write the same
 * bytes. It walks the history with one pread per record (the saved screens skipped by offset,
 * as the history reader skips them), formats each row in place with the same conversions
 * (localtime_r, the CP437 glyph table, the same quoting) and writes 64 KiB buffers with write().
 *
 *   list_floor list text|csv|json|jsonl HISTORY     the listing of every entry, to stdout
 *   list_floor copy HISTORY BYTES OUT                walks HISTORY as the report pass does and
 *                                                    writes the file BYTES to OUT, then fsync:
 *                                                    the floor of a report of those bytes
 *   list_floor measure OUT -- COMMAND...             runs COMMAND with stdout to OUT; prints its
 *                                                    wall seconds and peak RSS in KiB
 */
#define _GNU_SOURCE  // NOLINT(bugprone-reserved-identifier): the feature macro glibc reads
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// A record of record_size bytes is followed directly by its saved screens of screen_size bytes
// each, so the next record's offset follows from the count in this one. buffer_size is the fill at
// which put() writes out, and the most copy() reads at a time.
enum { record_size = 740, screen_size = 4080, buffer_size = 1 << 16 };

#include "cp437_glyphs.h"

// Bytes waiting to be written are out[0] to out[used - 1]. The listing adds to them through put();
// copy() reads straight into out and sets used itself.
static char out[buffer_size + 4096];
static size_t used;

// write() may take only part of the buffer, so the loop goes on from done until all of it is out.
// An interrupted call is repeated; any other failure ends the program. used returns to 0 only
// after the last byte is written.
static void flush_out(int fd) {
    size_t done = 0;
    while (done < used) {
        ssize_t n = write(fd, out + done, used - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            perror("list_floor: write");
            exit(1);
        }
        done += (size_t)n;
    }
    used = 0;
}

// Flushes before copying when the piece would pass buffer_size: with 65,500 bytes waiting, 40 more
// would make 65,540, so the 65,500 go out and the piece starts at 0. A fill of exactly 65,536
// stays. The piece itself must fit in out. The flush goes to stdout, whatever descriptor the
// caller has open.
static void put(const char* s, size_t n) {
    if (used + n > buffer_size) flush_out(1);
    memcpy(out + used, s, n);
    used += n;
}

static void puts_(const char* s) {
    put(s, strlen(s));
}

// Reads little-endian byte by byte, so the field needs no alignment and the host's byte order does
// not matter. The shifts are done unsigned because a top byte of 0x80 or more would not fit a
// signed int; FF FF FF FF comes out as -1.
static int32_t get_i32(const uint8_t* b, size_t at) {
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                     (uint32_t)b[at + 3] << 24);
}

/* A text field to its NUL or its width, as UTF-8. */
static size_t utf8_of(const uint8_t* field, size_t width, char* to) {
    // to has no bound of its own: the caller must give room for every glyph of the field and the
    // NUL. list_row() reckons three bytes a glyph, so 48 characters take 145 bytes.
    size_t n = 0;
    for (size_t i = 0; i < width && field[i]; ++i) {
        const char* g = glyphs[field[i]];
        size_t len = strlen(g);
        memcpy(to + n, g, len);
        n += len;
    }
    to[n] = 0;
    return n;
}

// Local time with its UTC offset; buf must hold 64 bytes.
static void iso8601(int64_t t, char* buf) {
    time_t tt = (time_t)t;
    struct tm tm;
    if (!localtime_r(&tt, &tm)) {
        // When the time cannot be converted, the text is 1970-01-01T00:00:00+00:00: the cleared
        // structure also gives an offset of 0.
        memset(&tm, 0, sizeof tm);
        tm.tm_year = 70;
        tm.tm_mday = 1;
    }
    long offset = tm.tm_gmtoff;
    char sign = offset < 0 ? '-' : '+';
    // The sign is taken first, then the offset made positive, so that hours and minutes divide
    // without signs of their own: -12,600 seconds gives "-", 12600 / 3600 = 3 and 210 % 60 = 30,
    // that is -03:30.
    if (offset < 0) offset = -offset;
    snprintf(buf, 64, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900,
             tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, offset / 3600,
             offset / 60 % 60);
}

// Quotes stand only around a field holding a comma, a quote, CR or LF, and quotes inside are
// doubled: a"b becomes "a""b". An empty field is written as nothing.
static void csv_field(const char* s) {
    if (!strpbrk(s, ",\"\r\n")) {
        puts_(s);
        return;
    }
    put("\"", 1);
    for (; *s; ++s) {
        if (*s == '"') put("\"", 1);
        put(s, 1);
    }
    put("\"", 1);
}

static void json_string(const char* s) {
    static const char hex[] = "0123456789abcdef";
    put("\"", 1);
    for (; *s; ++s) {
        // Unsigned, so that the bytes of a UTF-8 sequence, 0x80 and up, pass the test below and
        // are copied as they are. As negative chars they would be taken for control characters.
        unsigned char c = (unsigned char)*s;
        if (c >= 0x20 && c != '"' && c != '\\') {
            put(s, 1);
            continue;
        }
        char esc[7] = {'\\', 0};
        switch (c) {
            case '"':
                esc[1] = '"';
                break;
            case '\\':
                esc[1] = '\\';
                break;
            case '\b':
                esc[1] = 'b';
                break;
            case '\f':
                esc[1] = 'f';
                break;
            case '\n':
                esc[1] = 'n';
                break;
            case '\r':
                esc[1] = 'r';
                break;
            case '\t':
                esc[1] = 't';
                break;
            default:
                esc[1] = 'u';
                esc[2] = '0';
                esc[3] = '0';
                esc[4] = hex[c >> 4];
                esc[5] = hex[c & 15];
        }
        puts_(esc);
    }
    put("\"", 1);
}

/* The walk of the history reader: one pread per record; a short final record is padded with
 * zeros and ends the walk, as does a negative screen count or a skip past the end. */
typedef void (*visit_fn)(int64_t index, const uint8_t* record, int64_t screens, void* arg);

// Returns the number of records visited, a padded last one included. The record passed to visit is
// one buffer, overwritten by the next read, so visit must use it before returning. visit may be
// NULL, which leaves the reads alone.
static int64_t walk(const char* path, visit_fn visit, void* arg) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        perror(path);
        exit(1);
    }
    struct stat st;
    fstat(fd, &st);
    uint64_t size = (uint64_t)st.st_size, at = 0;
    uint8_t record[record_size];
    int64_t index = 0;
    for (;;) {
        ssize_t n = pread(fd, record, record_size, (off_t)at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            perror(path);
            exit(1);
        }
        if (n == 0) break;
        if (n < record_size) memset(record + n, 0, record_size - (size_t)n);
        int32_t count = get_i32(record, 684);
        uint64_t first_screen = at + record_size;
        int64_t screens = 0;
        // The subtraction below is unsigned, so it is made only when the file goes beyond this
        // record.
        if (count > 0 && size > first_screen) {
            // Rounded up, so a screen cut off by the end of the file counts. In a file of 5,740
            // bytes whose first record claims 3 screens, 5,000 bytes remain: (5000 + 4079) / 4080
            // = 2, and 2 is reported.
            uint64_t there = (size - first_screen + screen_size - 1) / screen_size;
            screens = (int64_t)(there < (uint64_t)count ? there : (uint64_t)count);
        }
        if (visit) visit(index, record, screens, arg);
        ++index;
        // Tested after the visit, so that the record that ends the walk is still listed.
        if (n < record_size || count < 0) break;
        // The skip uses the count the record claims, not the capped screens, and is reckoned in 64
        // bits so that a large count cannot wrap.
        at = first_screen + (uint64_t)count * screen_size;
        if (at >= size) break;
    }
    close(fd);
    return index;
}

enum format { text, csv, json, jsonl };

static void list_row(int64_t index, const uint8_t* r, int64_t screens, void* arg) {
    enum format f = *(enum format*)arg;
    char server[48 * 3 + 1], reason[80 * 3 + 1], abend[64], restore[64], buf[256];
    utf8_of(r, 48, server);
    utf8_of(r + 56, 80, reason);
    int32_t abend_time = get_i32(r, 48), restore_time = get_i32(r, 52);
    int32_t number = get_i32(r, 688), error = get_i32(r, 696);
    // Subtracted unsigned, since two distant times could overflow a signed 32-bit value. A restore
    // time of 0 with an ABEND time of 100 gives -100.
    int32_t downtime = (int32_t)((uint32_t)restore_time - (uint32_t)abend_time);
    // Negative numbers count as exceptions too.
    int exception = number < 32;
    iso8601(abend_time, abend);
    iso8601(restore_time, restore);
    switch (f) {
        case text: {
            // The zeros are padded in first, as the columns themselves are padded with spaces: 14
            // shows as 00000014.
            char n1[16], n2[16];
            snprintf(n1, sizeof n1, "%08ld", (long)number);
            snprintf(n2, sizeof n2, "%08ld", (long)error);
            int n = snprintf(buf, sizeof buf, "%5lld  %-25s  %-25s  %10ld  %-3s  %8s  %8s  %7lld  ",
                             (long long)index, abend, restore, (long)downtime,
                             exception ? "yes" : "no", n1, n2, (long long)screens);
            // The server and reason bypass buf, whose size then has to cover only the numbers and
            // times.
            put(buf, (size_t)n);
            puts_(server);
            put("  ", 2);
            puts_(reason);
            put("\n", 1);
            break;
        }
        case csv:
            snprintf(buf, sizeof buf, "%lld,", (long long)index);
            puts_(buf);
            csv_field(server);
            snprintf(buf, sizeof buf, ",%s,%ld,%s,%ld,%ld,", abend, (long)abend_time, restore,
                     (long)restore_time, (long)downtime);
            puts_(buf);
            csv_field(reason);
            snprintf(buf, sizeof buf, ",%s,%ld,%ld,%lld\r\n", exception ? "yes" : "no",
                     (long)number, (long)error, (long long)screens);
            puts_(buf);
            break;
        case json:
        case jsonl: {
            int pretty = f == json;
            // Both JSON forms share the statements below and differ only in these separators and
            // in the braces. In the array form the comma comes before each object but the first,
            // so no object needs to know whether another follows.
            const char* sep = pretty ? ",\n    " : ",";
            const char* colon = pretty ? ": " : ":";
            if (pretty)
                puts_(index ? ",\n  {\n    " : "[\n  {\n    ");
            else
                put("{", 1);
            snprintf(buf, sizeof buf, "\"index\"%s%lld%s\"server\"%s", colon, (long long)index, sep,
                     colon);
            puts_(buf);
            json_string(server);
            snprintf(buf, sizeof buf, "%s\"abend_time\"%s\"%s\"%s\"abend_time_seconds\"%s%ld", sep,
                     colon, abend, sep, colon, (long)abend_time);
            puts_(buf);
            snprintf(buf, sizeof buf,
                     "%s\"restore_time\"%s\"%s\"%s\"restore_time_seconds\"%s%ld%s"
                     "\"downtime_seconds\"%s%ld%s\"reason\"%s",
                     sep, colon, restore, sep, colon, (long)restore_time, sep, colon,
                     (long)downtime, sep, colon);
            puts_(buf);
            json_string(reason);
            snprintf(buf, sizeof buf,
                     "%s\"processor_exception\"%s%s%s\"exception_number\"%s%ld%s\"error_code\"%s%ld"
                     "%s\"screens\"%s%lld%s",
                     sep, colon, exception ? "true" : "false", sep, colon, (long)number, sep, colon,
                     (long)error, sep, colon, (long long)screens, pretty ? "\n  }" : "}\n");
            puts_(buf);
            break;
        }
    }
}

static int list(const char* format, const char* path) {
    // A name that is none of the three gives the text listing.
    enum format f = !strcmp(format, "csv")     ? csv
                    : !strcmp(format, "json")  ? json
                    : !strcmp(format, "jsonl") ? jsonl
                                               : text;
    if (f == text) {
        char head[160];
        // These widths must match those of the row in list_row(), or the headings leave their
        // columns.
        snprintf(head, sizeof head, "%5s  %-25s  %-25s  %10s  %-3s  %8s  %8s  %7s  ", "INDEX",
                 "ABEND TIME", "RESTORE TIME", "DOWNTIME", "EXC", "NUMBER", "ERROR", "SCREENS");
        puts_(head);
        puts_("SERVER  REASON\n");
    } else if (f == csv) {
        puts_(
            "index,server,abend_time,abend_time_seconds,restore_time,restore_time_seconds,"
            "downtime_seconds,reason,processor_exception,exception_number,error_code,"
            "screens\r\n");
    }
    int64_t n = walk(path, list_row, &f);
    // The opening bracket is written with the first row, so an empty history needs both brackets
    // here.
    if (f == json) puts_(n ? "\n]\n" : "[]\n");
    // put() flushes only when the buffer would overflow; without this the end of the listing would
    // be lost.
    flush_out(1);
    return 0;
}

static int copy(const char* history, const char* bytes, const char* to) {
    // Made for the cost of its reads alone. A history that cannot be read ends the program here,
    // before the output file is created or emptied.
    walk(history, NULL, NULL);
    int in = open(bytes, O_RDONLY | O_CLOEXEC);
    int fd = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || fd < 0) {
        perror("list_floor: copy");
        return 1;
    }
    for (;;) {
        ssize_t n = read(in, out, buffer_size);
        if (n <= 0) break;
        used = (size_t)n;
        flush_out(fd);
    }
    if (fsync(fd) != 0) perror("list_floor: fsync");
    close(fd);
    close(in);
    return 0;
}

static int measure(const char* to, char** command) {
    struct timespec a, b;
    // Taken before fork(), so the time includes starting the command.
    clock_gettime(CLOCK_MONOTONIC, &a);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The descriptor from open() closes on exec, while its duplicate as stdout stays open for
        // the command. _exit() leaves the stdio buffers inherited from the parent unflushed.
        if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
        execvp(command[0], command);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    // wait4() gives the usage of this one child together with its status.
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return 1;
    clock_gettime(CLOCK_MONOTONIC, &b);
    double seconds = (double)(b.tv_sec - a.tv_sec) + (double)(b.tv_nsec - a.tv_nsec) / 1e9;
    printf("%.6f %ld\n", seconds, usage.ru_maxrss);
    // A command ended by a signal returns 128 plus the signal's number, as in a shell: signal 9
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int main(int argc, char** argv) {
    if (argc == 4 && !strcmp(argv[1], "list")) return list(argv[2], argv[3]);
    if (argc == 5 && !strcmp(argv[1], "copy")) return copy(argv[2], argv[3], argv[4]);
    // At least five arguments ensure a command word after the "--". argv ends with a null pointer,
    // so argv + 4 is already the list execvp() needs.
    if (argc >= 5 && !strcmp(argv[1], "measure") && !strcmp(argv[3], "--"))
        return measure(argv[2], argv + 4);
    fprintf(stderr,
            "usage: list_floor list FORMAT HISTORY | copy HISTORY BYTES OUT | "
            "measure OUT -- COMMAND...\n");
    return 2;
}
