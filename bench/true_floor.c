/* The true floor of vigilor-report's listing: the least work that writes the same bytes as
 * `vigilor-report list`. Unlike list_floor.c, which formats as a careful program would
 * (localtime_r and snprintf for every date and row), this one does only what the bytes need:
 * the zone offset is looked up once per local day (and checked at the day's first and last
 * second, so a day with a change of offset is never taken from the cache), every digit is
 * written by hand, the CP437 texts go through a table of lengths and bytes, and the rows are
 * written straight into a 256 KiB output buffer.
 *
 *   true_floor list FORMAT HISTORY          one pread per record, screens skipped by offset
 *   true_floor list-blocks FORMAT HISTORY   the same bytes, the file read in 1 MiB blocks
 *   true_floor list-reverse FORMAT HISTORY  newest first (list -r): the walk keeps 24 bytes an
 *                                           entry (time, index, offset), sorts them and reads
 *                                           each record again with one pread as it is written
 *   true_floor list-merge FORMAT HISTORY... several histories by ABEND time, each row naming
 *                                           its file, over the same keys
 *   true_floor walk HISTORY...              the bare walk: one pread per record, the count out
 *   true_floor walk-blocks HISTORY          the bare walk in 1 MiB blocks
 *   true_floor hostile OUT                  writes the hostile history of the list tests
 * FORMAT is text, csv, json or jsonl. The damaged-file rules are the history reader's: a short
 * final record is padded with zeros and ends the walk, as does a negative screen count or a
 * skip past the end of the file.
 */
#define _GNU_SOURCE  // NOLINT(bugprone-reserved-identifier): the feature macro glibc reads
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "cp437_glyphs.h"

enum {
    record_size = 740,
    screen_size = 4080,
    out_size = 1 << 18,
    row_room = 4096,
    block_size = 1 << 20
};

/* ---- output ---- */

static char out[out_size + row_room];
static size_t used;

static void flush_out(void) {
    size_t done = 0;
    while (done < used) {
        ssize_t n = write(1, out + done, used - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            perror("true_floor: write");
            exit(1);
        }
        done += (size_t)n;
    }
    used = 0;
}

static inline void put(const char* s, size_t n) {
    memcpy(out + used, s, n);
    used += n;
}
#define PUT(literal) put((literal), sizeof(literal) - 1)

static inline void put_char(char c) {
    out[used++] = c;
}

/* The decimal digits of v, right-aligned in `width` with `fill` ('0' keeps the sign in front,
 * as %0Nd does). */
static inline void put_int(int64_t v, int width, char fill) {
    char digits[24];
    int n = 0;
    uint64_t u = v < 0 ? (uint64_t)0 - (uint64_t)v : (uint64_t)v;
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    int len = n + (v < 0);
    if (fill == '0' && v < 0) put_char('-');
    for (; len < width; ++len) put_char(fill);
    if (fill != '0' && v < 0) put_char('-');
    while (n) put_char(digits[--n]);
}

/* The CP437 glyph table as lengths and bytes, built once. */
static struct {
    uint8_t len;
    char bytes[3];
} utf8[256];

static void build_utf8(void) {
    for (int c = 0; c < 256; ++c) {
        utf8[c].len = (uint8_t)strlen(glyphs[c]);
        memcpy(utf8[c].bytes, glyphs[c], utf8[c].len);
    }
}

/* A text field to its NUL or its width, as UTF-8 into `to`; its length. */
static inline size_t text_of(const uint8_t* field, size_t width, char* to) {
    size_t n = 0;
    for (size_t i = 0; i < width && field[i]; ++i) {
        memcpy(to + n, utf8[field[i]].bytes, 3);
        n += utf8[field[i]].len;
    }
    return n;
}

/* ---- local time: the zone offset once per local day ---- */

static struct {
    int64_t start, end; /* the instants of the cached local day, [start, end) */
    long offset;
    int valid;
} day;

static long offset_at(int64_t t, struct tm* tm) {
    time_t tt = (time_t)t;
    if (!localtime_r(&tt, tm)) return 0;
    return tm->tm_gmtoff;
}

/* 2026-12-23T04:21:39+00:00 into `to` (25 bytes). */
static void put_iso8601(int64_t t) {
    long offset;
    if (day.valid && t >= day.start && t < day.end) {
        offset = day.offset;
    } else {
        struct tm tm, probe;
        time_t tt = (time_t)t;
        if (!localtime_r(&tt, &tm)) {
            PUT("1970-01-01T00:00:00+00:00");
            return;
        }
        offset = tm.tm_gmtoff;
        int64_t start = t - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
        day.valid = offset_at(start, &probe) == offset && offset_at(start + 86399, &probe) == offset;
        day.start = start;
        day.end = start + 86400;
        day.offset = offset;
    }
    int64_t local = t + offset;
    int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    int64_t secs = local - days * 86400;
    /* The civil date of a day count (days since 1970-01-01), proleptic Gregorian. */
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    int64_t y = yoe + era * 400 + (m <= 2);
    char* p = out + used;
    p[0] = (char)('0' + y / 1000);
    p[1] = (char)('0' + y / 100 % 10);
    p[2] = (char)('0' + y / 10 % 10);
    p[3] = (char)('0' + y % 10);
    p[4] = '-';
    p[5] = (char)('0' + m / 10);
    p[6] = (char)('0' + m % 10);
    p[7] = '-';
    p[8] = (char)('0' + d / 10);
    p[9] = (char)('0' + d % 10);
    p[10] = 'T';
    int hh = (int)(secs / 3600), mm = (int)(secs / 60 % 60), ss = (int)(secs % 60);
    p[11] = (char)('0' + hh / 10);
    p[12] = (char)('0' + hh % 10);
    p[13] = ':';
    p[14] = (char)('0' + mm / 10);
    p[15] = (char)('0' + mm % 10);
    p[16] = ':';
    p[17] = (char)('0' + ss / 10);
    p[18] = (char)('0' + ss % 10);
    long a = offset < 0 ? -offset : offset;
    long oh = a / 3600, om = a / 60 % 60;
    p[19] = offset < 0 ? '-' : '+';
    p[20] = (char)('0' + oh / 10);
    p[21] = (char)('0' + oh % 10);
    p[22] = ':';
    p[23] = (char)('0' + om / 10);
    p[24] = (char)('0' + om % 10);
    used += 25;
}

/* ---- the walks ---- */

struct walker {
    int fd;
    int blocks;
    uint64_t size, at;
    int ended;
    uint8_t record[record_size]; /* a record read alone, or one padded at the end */
    uint8_t* block;
    uint64_t block_at;
    size_t block_len;
};

static int32_t get_i32(const uint8_t* b, size_t at) {
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                     (uint32_t)b[at + 3] << 24);
}

static ssize_t pread_all(int fd, void* to, size_t n, uint64_t at) {
    for (;;) {
        ssize_t got = pread(fd, to, n, (off_t)at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            perror("true_floor: read");
            exit(1);
        }
        return got;
    }
}

static void walker_open(struct walker* w, const char* path, int blocks) {
    memset(w, 0, sizeof *w);
    w->fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (w->fd < 0 || fstat(w->fd, &st) != 0) {
        perror(path);
        exit(1);
    }
    w->size = (uint64_t)st.st_size;
    w->blocks = blocks;
    if (blocks && !(w->block = malloc(block_size))) exit(1);
}

/* How many of `count` screens from `first_screen` on a file of `size` bytes holds. */
static int64_t screens_there(uint64_t size, uint64_t first_screen, int32_t count) {
    if (count <= 0 || size <= first_screen) return 0;
    uint64_t there = (size - first_screen + screen_size - 1) / screen_size;
    return (int64_t)(there < (uint64_t)count ? there : (uint64_t)count);
}

/* The next record (NULL at the end) and the number of its saved screens the file holds. */
static const uint8_t* next_record(struct walker* w, int64_t* screens) {
    if (w->ended || w->at >= w->size) return NULL;
    const uint8_t* r;
    size_t n;
    if (w->blocks) {
        if (w->at < w->block_at || w->at + record_size > w->block_at + w->block_len) {
            w->block_len = (size_t)pread_all(w->fd, w->block, block_size, w->at);
            w->block_at = w->at;
        }
        size_t off = (size_t)(w->at - w->block_at);
        n = w->block_len - off < record_size ? w->block_len - off : record_size;
        r = w->block + off;
        if (n < record_size) {
            memcpy(w->record, r, n);
            r = w->record;
        }
    } else {
        n = (size_t)pread_all(w->fd, w->record, record_size, w->at);
        r = w->record;
    }
    if (n == 0) return NULL;
    if (n < record_size) {
        memset(w->record + n, 0, record_size - n);
        w->ended = 1;
    }
    int32_t count = get_i32(r, 684);
    uint64_t first_screen = w->at + record_size;
    *screens = screens_there(w->size, first_screen, count);
    if (count < 0) w->ended = 1;
    w->at = first_screen + (uint64_t)(count < 0 ? 0 : count) * screen_size;
    return r;
}

/* ---- the fault signature (rule sig1) of CSV and JSON rows ---- */

static uint8_t fold[256];

static void build_fold(void) {
    static const uint8_t pairs[][2] = {{0x8E, 0x84}, {0x90, 0x82}, {0x80, 0x87}, {0x9A, 0x81},
                                       {0x99, 0x94}, {0x8F, 0x86}, {0x92, 0x91}, {0xA5, 0xA4}};
    for (int c = 0; c < 256; ++c) fold[c] = (uint8_t)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i) fold[pairs[i][0]] = pairs[i][1];
}

static int is_dec(uint8_t c) {
    return c >= '0' && c <= '9';
}
static int is_hexd(uint8_t c) {
    return is_dec(c) || (c >= 'a' && c <= 'f');
}
static int is_wordc(uint8_t c) {
    return is_dec(c) || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0x80 && c <= 0x9A) ||
           (c >= 0xA0 && c <= 0xA5) || c == 0xE1;
}

static uint64_t fnv_add(uint64_t h, uint8_t c) {
    return (h ^ c) * 0x100000001B3ull;
}

/* The normalized text (digits, hex words and 0x numbers as "#", blanks collapsed and trimmed)
 * of a field up to its NUL, into the hash. */
static uint64_t fnv_normalized(uint64_t h, const uint8_t* field, size_t width) {
    size_t n = 0;
    uint8_t t[258];
    while (n < width && field[n]) t[n] = fold[field[n]], ++n;
    int any = 0, space = 0;
#define EMIT(c)                                   \
    do {                                          \
        if (space && any) h = fnv_add(h, ' ');    \
        space = 0;                                \
        any = 1;                                  \
        h = fnv_add(h, (uint8_t)(c));             \
    } while (0)
    size_t i = 0;
    while (i < n) {
        uint8_t c = t[i];
        if (c == '0' && i + 2 < n && t[i + 1] == 'x' && is_hexd(t[i + 2])) {
            i += 2;
            while (i < n && is_hexd(t[i])) ++i;
            EMIT('#');
            continue;
        }
        if (is_wordc(c) && (i == 0 || !is_wordc(t[i - 1]))) {
            size_t end = i;
            int all_hex = 1, digit = 0;
            for (; end < n && is_wordc(t[end]); ++end) {
                all_hex = all_hex && is_hexd(t[end]);
                digit = digit || is_dec(t[end]);
            }
            if (all_hex && digit && end - i >= 4) {
                i = end;
                EMIT('#');
                continue;
            }
        }
        if (is_dec(c)) {
            while (i < n && is_dec(t[i])) ++i;
            EMIT('#');
            continue;
        }
        if (c == ' ')
            space = 1;
        else
            EMIT(c);
        ++i;
    }
#undef EMIT
    return h;
}

/* The 12 hexadecimal digits of the record's signature id. */
static void put_signature(const uint8_t* r, int32_t number) {
    uint64_t h = 0xCBF29CE484222325ull;
    if (number < 32) {
        char digits[12];
        int n = 0;
        uint32_t u = number < 0 ? 0u - (uint32_t)number : (uint32_t)number;
        do {
            digits[n++] = (char)('0' + u % 10);
            u /= 10;
        } while (u);
        if (number < 0) h = fnv_add(h, '-');
        while (n) h = fnv_add(h, (uint8_t)digits[--n]);
    } else {
        for (const char* c = "software"; *c; ++c) h = fnv_add(h, (uint8_t)*c);
    }
    h = fnv_add(h, 0);
    h = fnv_normalized(h, r + 56, 80);
    h = fnv_add(h, 0);
    h = fnv_normalized(h, r + 346, 258);
    uint64_t id = h >> 16;
    static const char hex[] = "0123456789abcdef";
    char* p = out + used;
    for (int i = 11; i >= 0; --i, id >>= 4) p[i] = hex[id & 15];
    used += 12;
}

/* ---- the rows ---- */

enum format { text, csv, json, jsonl };

static void csv_field(const char* s, size_t n) {
    int quote = 0;
    for (size_t i = 0; i < n && !quote; ++i)
        quote = s[i] == ',' || s[i] == '"' || s[i] == '\r' || s[i] == '\n';
    if (!quote) {
        put(s, n);
        return;
    }
    put_char('"');
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '"') put_char('"');
        put_char(s[i]);
    }
    put_char('"');
}

static void json_string(const char* s, size_t n) {
    static const char hex[] = "0123456789abcdef";
    put_char('"');
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)s[i];
        if (c >= 0x20 && c != '"' && c != '\\') {
            put_char((char)c);
            continue;
        }
        put_char('\\');
        switch (c) {
            case '"':
            case '\\':
                put_char((char)c);
                break;
            case '\b':
                put_char('b');
                break;
            case '\f':
                put_char('f');
                break;
            case '\n':
                put_char('n');
                break;
            case '\r':
                put_char('r');
                break;
            case '\t':
                put_char('t');
                break;
            default:
                PUT("u00");
                put_char(hex[c >> 4]);
                put_char(hex[c & 15]);
        }
    }
    put_char('"');
}

static int64_t rows_out;
static const char* row_file; /* the FILE column of several histories, or none */
static size_t file_width;

static void file_column(enum format f) {
    size_t n = strlen(row_file);
    switch (f) {
        case text:
            for (size_t i = 0; i < n; ++i) {
                unsigned char c = (unsigned char)row_file[i];
                char shown = row_file[i];
                if (c < 0x20 || c == 0x7f) shown = '?';
                put_char(shown);
            }
            for (; n < file_width; ++n) put_char(' ');
            PUT("  ");
            break;
        case csv:
            csv_field(row_file, n);
            put_char(',');
            break;
        case json:
            PUT("\"file\": ");
            json_string(row_file, n);
            PUT(",\n    ");
            break;
        case jsonl:
            PUT("\"file\":");
            json_string(row_file, n);
            put_char(',');
            break;
    }
}

static void list_row(enum format f, int64_t index, const uint8_t* r, int64_t screens) {
    char server[48 * 3 + 3], reason[80 * 3 + 3];
    size_t server_n = text_of(r, 48, server), reason_n = text_of(r + 56, 80, reason);
    size_t server_glyphs = strnlen((const char*)r, 48);
    int32_t abend_time = get_i32(r, 48), restore_time = get_i32(r, 52);
    int32_t number = get_i32(r, 688), error = get_i32(r, 696);
    int32_t downtime = (int32_t)((uint32_t)restore_time - (uint32_t)abend_time);
    int exception = number < 32;
    if (used > out_size) flush_out();
    if (row_file && (f == text || f == csv)) file_column(f);
    switch (f) {
        case text:
            put_int(index, 5, ' ');
            PUT("  ");
            put_iso8601(abend_time);
            PUT("  ");
            put_iso8601(restore_time);
            PUT("  ");
            put_int(downtime, 12, ' ');
            if (exception)
                PUT("  yes  ");
            else
                PUT("  no   ");
            put_int(number, 8, '0');
            PUT("  ");
            put_int(error, 8, '0');
            PUT("  ");
            put_int(screens, 7, ' ');
            PUT("  ");
            put(server, server_n);
            for (; server_glyphs < 16; ++server_glyphs) put_char(' ');
            PUT("  ");
            put(reason, reason_n);
            put_char('\n');
            break;
        case csv:
            put_int(index, 0, ' ');
            put_char(',');
            csv_field(server, server_n);
            put_char(',');
            put_iso8601(abend_time);
            put_char(',');
            put_int(abend_time, 0, ' ');
            put_char(',');
            put_iso8601(restore_time);
            put_char(',');
            put_int(restore_time, 0, ' ');
            put_char(',');
            put_int(downtime, 0, ' ');
            put_char(',');
            csv_field(reason, reason_n);
            if (exception)
                PUT(",yes,");
            else
                PUT(",no,");
            put_int(number, 0, ' ');
            put_char(',');
            put_int(error, 0, ' ');
            put_char(',');
            put_int(screens, 0, ' ');
            put_char(',');
            put_signature(r, number);
            PUT("\r\n");
            break;
        case json:
            if (rows_out)
                PUT(",\n  {\n    ");
            else
                PUT("[\n  {\n    ");
            if (row_file) file_column(f);
            PUT("\"index\": ");
            put_int(index, 0, ' ');
            PUT(",\n    \"server\": ");
            json_string(server, server_n);
            PUT(",\n    \"abend_time\": \"");
            put_iso8601(abend_time);
            PUT("\",\n    \"abend_time_seconds\": ");
            put_int(abend_time, 0, ' ');
            PUT(",\n    \"restore_time\": \"");
            put_iso8601(restore_time);
            PUT("\",\n    \"restore_time_seconds\": ");
            put_int(restore_time, 0, ' ');
            PUT(",\n    \"downtime_seconds\": ");
            put_int(downtime, 0, ' ');
            PUT(",\n    \"reason\": ");
            json_string(reason, reason_n);
            if (exception)
                PUT(",\n    \"processor_exception\": true,\n    \"exception_number\": ");
            else
                PUT(",\n    \"processor_exception\": false,\n    \"exception_number\": ");
            put_int(number, 0, ' ');
            PUT(",\n    \"error_code\": ");
            put_int(error, 0, ' ');
            PUT(",\n    \"screens\": ");
            put_int(screens, 0, ' ');
            PUT(",\n    \"signature\": \"");
            put_signature(r, number);
            PUT("\"\n  }");
            break;
        case jsonl:
            put_char('{');
            if (row_file) file_column(f);
            PUT("\"index\":");
            put_int(index, 0, ' ');
            PUT(",\"server\":");
            json_string(server, server_n);
            PUT(",\"abend_time\":\"");
            put_iso8601(abend_time);
            PUT("\",\"abend_time_seconds\":");
            put_int(abend_time, 0, ' ');
            PUT(",\"restore_time\":\"");
            put_iso8601(restore_time);
            PUT("\",\"restore_time_seconds\":");
            put_int(restore_time, 0, ' ');
            PUT(",\"downtime_seconds\":");
            put_int(downtime, 0, ' ');
            PUT(",\"reason\":");
            json_string(reason, reason_n);
            if (exception)
                PUT(",\"processor_exception\":true,\"exception_number\":");
            else
                PUT(",\"processor_exception\":false,\"exception_number\":");
            put_int(number, 0, ' ');
            PUT(",\"error_code\":");
            put_int(error, 0, ' ');
            PUT(",\"screens\":");
            put_int(screens, 0, ' ');
            PUT(",\"signature\":\"");
            put_signature(r, number);
            PUT("\"}\n");
            break;
    }
    ++rows_out;
}

/* The heading of the format; its code. */
static enum format begin(const char* format) {
    enum format f = !strcmp(format, "csv")     ? csv
                    : !strcmp(format, "json")  ? json
                    : !strcmp(format, "jsonl") ? jsonl
                                               : text;
    build_utf8();
    build_fold();
    if (row_file && f == text) {
        PUT("FILE");
        for (size_t n = 4; n < file_width; ++n) put_char(' ');
        PUT("  ");
    } else if (row_file && f == csv) {
        PUT("file,");
    }
    if (f == text)
        PUT("INDEX  ABEND TIME                 RESTORE TIME               DOWNTIME (S)  EXC    "
            "NUMBER     ERROR  SCREENS  SERVER            REASON\n");
    else if (f == csv)
        PUT("index,server,abend_time,abend_time_seconds,restore_time,restore_time_seconds,"
            "downtime_seconds,reason,processor_exception,exception_number,error_code,"
            "screens,signature\r\n");
    return f;
}

static void end(enum format f, int64_t rows) {
    if (f == json) {
        if (rows)
            PUT("\n]\n");
        else
            PUT("[]\n");
    }
    flush_out();
}

static int list(const char* format, const char* path, int blocks) {
    enum format f = begin(format);
    struct walker w;
    walker_open(&w, path, blocks);
    int64_t index = 0, screens;
    for (const uint8_t* r; (r = next_record(&w, &screens)); ++index) list_row(f, index, r, screens);
    end(f, index);
    return 0;
}

struct key {
    int64_t index;
    uint64_t offset;
    int32_t time;
    uint32_t file;
};

static int walked_before(const struct key* x, const struct key* y) {
    if (x->file != y->file) return x->file < y->file ? -1 : 1;
    return x->index < y->index ? -1 : x->index > y->index;
}

static int newer(const void* a, const void* b) {
    const struct key *x = a, *y = b;
    if (x->time != y->time) return x->time > y->time ? -1 : 1;
    return walked_before(x, y);
}

static int older(const void* a, const void* b) {
    const struct key *x = a, *y = b;
    if (x->time != y->time) return x->time < y->time ? -1 : 1;
    return walked_before(x, y);
}

/* The walks keep 24 bytes an entry; the records are read again, one pread each, as the rows
 * are written. */
static int list_keys(const char* format, char** paths, int files, int reverse) {
    if (files > 1) {
        for (int i = 0; i < files; ++i)
            if (strlen(paths[i]) > file_width) file_width = strlen(paths[i]);
        if (file_width < 4) file_width = 4;
        row_file = "";
    }
    enum format f = begin(format);
    struct walker* w = calloc((size_t)files, sizeof *w);
    size_t n = 0, room = 1024;
    struct key* keys = malloc(room * sizeof *keys);
    if (!w || !keys) exit(1);
    for (int i = 0; i < files; ++i) {
        walker_open(&w[i], paths[i], 0);
        int64_t screens, index = 0;
        for (uint64_t at = 0; next_record(&w[i], &screens); at = w[i].at) {
            if (n == room && !(keys = realloc(keys, (room *= 2) * sizeof *keys))) exit(1);
            keys[n++] = (struct key){index++, at, get_i32(w[i].record, 48), (uint32_t)i};
        }
    }
    qsort(keys, n, sizeof *keys, reverse ? newer : older);
    for (size_t i = 0; i < n; ++i) {
        const struct walker* from = &w[keys[i].file];
        uint8_t r[record_size] = {0};
        pread_all(from->fd, r, record_size, keys[i].offset);
        if (files > 1) row_file = paths[keys[i].file];
        list_row(f, keys[i].index, r,
                 screens_there(from->size, keys[i].offset + record_size, get_i32(r, 684)));
    }
    free(keys);
    free(w);
    end(f, (int64_t)n);
    return 0;
}

static int walk(char** paths, int files, int blocks) {
    int64_t count = 0, screens;
    for (int i = 0; i < files; ++i) {
        struct walker w;
        walker_open(&w, paths[i], blocks);
        while (next_record(&w, &screens)) ++count;
        free(w.block);
        close(w.fd);
    }
    put_int(count, 0, ' ');
    put_char('\n');
    flush_out();
    return 0;
}
/* ---- the hostile history of the list tests ---- */

static void put_i32(uint8_t* b, size_t at, int32_t v) {
    uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i) b[at + (size_t)i] = (uint8_t)(u >> (8 * i));
}

// A text field's characters, without its terminator (the record's zeros end it).
static void put_text(uint8_t* at, const char* chars) {
    for (; *chars; ++chars) *at++ = (uint8_t)*chars;
}

static void hostile_record(FILE* f, const char* server, size_t server_n, const char* reason,
                           size_t reason_n, int32_t abend, int32_t restore, int32_t number,
                           int32_t error, int32_t screens) {
    uint8_t b[record_size] = {0};
    memcpy(b, server, server_n);
    memcpy(b + 56, reason, reason_n);
    put_text(b + 136, "Novell NetWare v3.12");
    put_text(b + 216, "(250 user)");
    put_text(b + 296, "8/12/93");
    put_text(b + 346, "Server 01");
    put_i32(b, 48, abend);
    put_i32(b, 52, restore);
    put_i32(b, 684, screens);
    put_i32(b, 688, number);
    put_i32(b, 696, error);
    fwrite(b, 1, sizeof b, f);
}

static int hostile(const char* path) {
    FILE* f = fopen(path, "wb");
    if (!f) {
        perror(path);
        return 1;
    }
    char low_server[47], low_reason[80], high_server[48], high_reason[79];
    for (int i = 0; i < 47; ++i) low_server[i] = (char)(0x01 + i);
    for (int i = 0; i < 80; ++i) low_reason[i] = (char)(0x30 + i);
    for (int i = 0; i < 48; ++i) high_server[i] = (char)(0x80 + i);
    for (int i = 0; i < 79; ++i) high_reason[i] = (char)(0xB0 + i);
    hostile_record(f, low_server, 47, low_reason, 80, 1000000000, 1000000061, 14, 0, 0);
    hostile_record(f, high_server, 48, high_reason, 79, 1000003600, 1000003600, 14, 0, 0);
    static const char quotes_server[] = "\\\"\\\\\"\"\xFF";
    static const char quotes_reason[] = "\"\\u0000\\\" \\n\t\r\n,;\"";
    hostile_record(f, quotes_server, sizeof quotes_server - 1, quotes_reason,
                   sizeof quotes_reason - 1, -1, 2147483647, INT32_MIN, 2147483647, 0);
    hostile_record(f, "", 0, "", 0, INT32_MIN, 2147483647, 14, 0, -1);
    return fclose(f) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && !strcmp(argv[1], "list")) return list(argv[2], argv[3], 0);
    if (argc == 4 && !strcmp(argv[1], "list-blocks")) return list(argv[2], argv[3], 1);
    if (argc == 4 && !strcmp(argv[1], "list-reverse")) return list_keys(argv[2], argv + 3, 1, 1);
    if (argc >= 4 && !strcmp(argv[1], "list-merge")) return list_keys(argv[2], argv + 3, argc - 3, 0);
    if (argc >= 3 && !strcmp(argv[1], "walk")) return walk(argv + 2, argc - 2, 0);
    if (argc >= 3 && !strcmp(argv[1], "walk-blocks")) return walk(argv + 2, argc - 2, 1);
    if (argc == 3 && !strcmp(argv[1], "hostile")) return hostile(argv[2]);
    fprintf(stderr,
            "usage: true_floor list|list-blocks|list-reverse FORMAT HISTORY | list-merge FORMAT "
            "HISTORY... | walk|walk-blocks HISTORY... | "
            "hostile OUT\n");
    return 2;
}
