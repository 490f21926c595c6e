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
 *   true_floor availability csv|text HISTORY NOW_DATE none|day|month [SITE]
 *                                           `vigilor-report --now NOW_DATE availability
 *                                           [--by UNIT] [--business-hours --site SITE]
 *                                           --format csv|text` over one history, read in 1 MiB
 *                                           blocks: per server its counts per local day or
 *                                           month and its outages merged as they come
 * FORMAT is text, csv, json or jsonl. The damaged-file rules are the history reader's: a short
 * final record is padded with zeros and ends the walk, as does a negative screen count or a
 * skip past the end of the file.
 */
#define _GNU_SOURCE  // NOLINT(bugprone-reserved-identifier): the feature macro glibc reads
#include <errno.h>
#include <inttypes.h>
#include <math.h>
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

/* The civil date of a day count (days since 1970-01-01), proleptic Gregorian. */
static void civil_of(int64_t days, int64_t* year, int64_t* month, int64_t* mday) {
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *mday = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = yoe + era * 400 + (*month <= 2);
}

static int64_t floor_div(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

/* t as 2026-12-23T04:21:39+00:00 (25 bytes) in the zone `offset` seconds east of UTC. */
static void put_iso8601_offset(int64_t t, long offset) {
    int64_t local = t + offset;
    int64_t days = floor_div(local, 86400);
    int64_t secs = local - days * 86400;
    int64_t y, m, d;
    civil_of(days, &y, &m, &d);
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

/* 2026-12-23T04:21:39+00:00, local time through the day cache. */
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
    put_iso8601_offset(t, offset);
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
/* ---- availability by period: per server its counts per local day or month and its merged
 * outages, never a record ---- */

__extension__ typedef unsigned __int128 u128;

/* v with `decimals` digits after the point, rounded as printf's %.*f rounds: the exact binary
 * value to the nearest, a tie to the even digit. */
static void put_fixed(double v, int decimals) {
    static const uint64_t pow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (v != v || v - v != 0 || (v < 0 ? -v : v) >= 9.0e15) {
        used += (size_t)snprintf(out + used, 64, "%.*f", decimals, v); /* not met in the bench */
        return;
    }
    if (signbit(v)) {
        put_char('-');
        v = -v;
    }
    int exp;
    double frac = frexp(v, &exp); /* v = frac * 2^exp, 0.5 <= frac < 1 */
    uint64_t mant = (uint64_t)ldexp(frac, 53);
    exp -= 53;
    u128 n = (u128)mant * pow10[decimals], q;
    if (exp >= 0) {
        q = n << exp;
    } else if (-exp >= 127) {
        q = 0;
    } else {
        unsigned s = (unsigned)-exp;
        q = n >> s;
        u128 r = n & (((u128)1 << s) - 1), half = (u128)1 << (s - 1);
        if (r > half || (r == half && (q & 1))) ++q;
    }
    uint64_t whole = (uint64_t)(q / pow10[decimals]), part = (uint64_t)(q % pow10[decimals]);
    put_int((int64_t)whole, 0, ' ');
    if (decimals == 0) return;
    put_char('.');
    char* p = out + used;
    for (int i = decimals - 1; i >= 0; --i, part /= 10) p[i] = (char)('0' + part % 10);
    used += (size_t)decimals;
}

/* The local days: the instant of each one's midnight and its zone offset, two localtime_r a day
 * (its first and last second). A day whose offset is the same at both ends, and the same as the
 * day before's, has its midnight and hours at fixed steps; any other asks mktime (tm_isdst -1),
 * the rule of a local date's time. */
struct local_day {
    int64_t number; /* days since 1970-01-01 in local time */
    int64_t start;  /* its first second */
    long offset;    /* at its first second */
    int regular;    /* the same offset at its first and last second */
    int even;       /* regular, and so is the day before, at the same offset */
};

static long last_offset;
enum { recent_days = 4 };
static struct local_day recent[recent_days]; /* the last days asked for, by number */
static unsigned recent_next;

/* mktime of a local date and hour. A time that occurs twice (the clock set back over it) is
 * the one of the offset mktime met last: as the periods are cut in time order that is the
 * offset before the change, which a first call 12 hours earlier sets. */
static int64_t mktime_of(int64_t y, int64_t m, int64_t d, int hour) {
    for (int i = 0;; ++i) {
        struct tm tm = {0};
        tm.tm_year = (int)(y - 1900);
        tm.tm_mon = (int)(m - 1);
        tm.tm_mday = (int)d;
        tm.tm_hour = i ? hour : hour - 12;
        tm.tm_isdst = -1;
        time_t t = mktime(&tm);
        if (i) return (int64_t)t;
    }
}

static int recent_valid[recent_days];

static struct local_day day_of_number(int64_t number) {
    const struct local_day* before = NULL;
    for (unsigned i = 0; i < recent_days; ++i) {
        if (!recent_valid[i]) continue;
        if (recent[i].number == number) return recent[i];
        if (recent[i].number == number - 1) before = &recent[i];
    }
    struct tm tm;
    struct local_day d = {number, number * 86400 - last_offset, last_offset, 0, 0};
    long at_start = offset_at(d.start, &tm);
    if (at_start != d.offset) { /* a new offset: once more with it */
        d.offset = at_start;
        d.start = number * 86400 - at_start;
        at_start = offset_at(d.start, &tm);
    }
    d.regular = at_start == d.offset && offset_at(d.start + 86399, &tm) == d.offset;
    /* The day before, unless it was asked for just now: its first and last second. */
    int before_even = before ? before->regular && before->offset == d.offset
                             : offset_at(d.start - 86400, &tm) == d.offset &&
                                   offset_at(d.start - 1, &tm) == d.offset;
    d.even = d.regular && before_even;
    if (d.regular) last_offset = d.offset;
    if (!d.even) {
        int64_t y, m, md;
        civil_of(number, &y, &m, &md);
        d.start = mktime_of(y, m, md, 0);
        d.offset = offset_at(d.start, &tm);
    }
    recent_valid[recent_next] = 1;
    recent[recent_next] = d;
    recent_next = (recent_next + 1) % recent_days;
    return d;
}

/* The offset in force at t, which lies in local day `d`. */
static long offset_in(const struct local_day* d, int64_t t) {
    struct tm tm;
    return d->even && t >= d->start && t < d->start + 86400 ? d->offset : offset_at(t, &tm);
}

/* The local time of a day's `hour` (24: the next midnight), as mktime gives it. */
static int64_t hour_of(const struct local_day* d, int hour) {
    if (d->even && hour < 24) return d->start + hour * 3600;
    if (hour == 24) {
        struct local_day next = day_of_number(d->number + 1);
        if (d->even && next.even) return next.start;
    }
    int64_t y, m, md;
    civil_of(d->number, &y, &m, &md);
    return mktime_of(y, m, md, hour);
}

/* The local day number of an ABEND time, through a cache of the entries' last day. */
static struct {
    int64_t start, end, number;
    long offset;
} entry_day = {1, 0, 0, 0};

static int64_t local_day_number(int64_t t) {
    if (t >= entry_day.start && t < entry_day.end) return entry_day.number;
    struct tm tm;
    for (int attempt = 0; attempt < 2; ++attempt) {
        long offset = attempt ? offset_at(t, &tm) : entry_day.offset;
        int64_t number = floor_div(t + offset, 86400), start = number * 86400 - offset;
        if (offset_at(start, &tm) == offset && offset_at(start + 86399, &tm) == offset) {
            entry_day.start = start;
            entry_day.end = start + 86400;
            entry_day.number = number;
            entry_day.offset = offset;
            return number;
        }
    }
    time_t tt = (time_t)t;
    if (!localtime_r(&tt, &tm)) return 0;
    return floor_div(t + tm.tm_gmtoff, 86400);
}

/* Days since 1970-01-01 of a civil date. */
static int64_t days_of_civil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

enum unit { unit_none, unit_day, unit_month };

struct unit_count {
    int64_t key, abends, first, last, downtime;
};

struct span {
    int64_t start, end;
};

struct server {
    uint8_t name[48];
    size_t len;
    struct unit_count* units;
    size_t units_n, units_room, unit_at;
    int units_sorted;
    struct span* outages;
    size_t outages_n, outages_room, outage_at;
    int outages_sorted;
};

static struct server* servers;
static size_t servers_n, servers_room;

static int name_order(const uint8_t* a, size_t an, const uint8_t* b, size_t bn) {
    int c = memcmp(a, b, an < bn ? an : bn);
    return c ? c : (an > bn) - (an < bn);
}

/* The server of a name, made when first seen; servers kept in name order. */
static struct server* server_of(const uint8_t* name, size_t len) {
    size_t lo = 0, hi = servers_n;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = name_order(servers[mid].name, servers[mid].len, name, len);
        if (c == 0) return &servers[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (servers_n == servers_room &&
        !(servers = realloc(servers, (servers_room = servers_room * 2 + 4) * sizeof *servers)))
        exit(1);
    memmove(&servers[lo + 1], &servers[lo], (servers_n - lo) * sizeof *servers);
    ++servers_n;
    struct server* s = &servers[lo];
    memset(s, 0, sizeof *s);
    memcpy(s->name, name, len);
    s->len = len;
    s->units_sorted = s->outages_sorted = 1;
    return s;
}

static void add_count(struct server* s, int64_t key, int64_t at, int64_t downtime) {
    struct unit_count* u = s->units_n ? &s->units[s->units_n - 1] : NULL;
    if (!u || u->key != key) {
        if (u && key < u->key) s->units_sorted = 0;
        if (s->units_n == s->units_room &&
            !(s->units = realloc(s->units, (s->units_room = s->units_room * 2 + 16) * sizeof *u)))
            exit(1);
        u = &s->units[s->units_n++];
        *u = (struct unit_count){key, 0, at, at, 0};
    }
    if (at < u->first) u->first = at;
    if (at > u->last) u->last = at;
    ++u->abends;
    u->downtime += downtime;
}

static void add_outage(struct server* s, struct span o) {
    struct span* last = s->outages_n ? &s->outages[s->outages_n - 1] : NULL;
    if (last && s->outages_sorted && o.start >= last->start && o.start <= last->end) {
        if (o.end > last->end) last->end = o.end;
        return;
    }
    if (last && o.start < last->start) s->outages_sorted = 0;
    if (s->outages_n == s->outages_room &&
        !(s->outages = realloc(s->outages, (s->outages_room = s->outages_room * 2 + 16) *
                                               sizeof *s->outages)))
        exit(1);
    s->outages[s->outages_n++] = o;
}

static int by_key(const void* a, const void* b) {
    const struct unit_count *x = a, *y = b;
    return (x->key > y->key) - (x->key < y->key);
}

static int by_start(const void* a, const void* b) {
    const struct span *x = a, *y = b;
    return (x->start > y->start) - (x->start < y->start);
}

/* Entries out of time order: the counts of a unit together, the outages merged. */
static void settle(struct server* s) {
    if (!s->units_sorted) {
        qsort(s->units, s->units_n, sizeof *s->units, by_key);
        size_t kept = 0;
        for (size_t i = 1; i < s->units_n; ++i) {
            struct unit_count *k = &s->units[kept], *u = &s->units[i];
            if (u->key != k->key) {
                s->units[++kept] = *u;
                continue;
            }
            k->abends += u->abends;
            k->downtime += u->downtime;
            if (u->first < k->first) k->first = u->first;
            if (u->last > k->last) k->last = u->last;
        }
        if (s->units_n) s->units_n = kept + 1;
    }
    if (!s->outages_sorted) {
        qsort(s->outages, s->outages_n, sizeof *s->outages, by_start);
        size_t kept = 0;
        for (size_t i = 1; i < s->outages_n; ++i) {
            if (s->outages[i].start <= s->outages[kept].end) {
                if (s->outages[i].end > s->outages[kept].end)
                    s->outages[kept].end = s->outages[i].end;
            } else {
                s->outages[++kept] = s->outages[i];
            }
        }
        if (s->outages_n) s->outages_n = kept + 1;
    }
}

/* The seconds of a server's outages within [from, to), and within `hours` too when given; the
 * cursor passes the outages that end before `from` (the periods come in time order). */
static int64_t outage_seconds(struct server* s, int64_t from, int64_t to, int business,
                              const struct span* hours, size_t hours_n) {
    while (s->outage_at < s->outages_n && s->outages[s->outage_at].end <= from) ++s->outage_at;
    int64_t total = 0;
    size_t j = 0;
    for (size_t i = s->outage_at; i < s->outages_n && s->outages[i].start < to; ++i) {
        int64_t a = s->outages[i].start > from ? s->outages[i].start : from;
        int64_t b = s->outages[i].end < to ? s->outages[i].end : to;
        if (!business) {
            total += b - a;
            continue;
        }
        while (j < hours_n && hours[j].end <= a) ++j;
        for (size_t k = j; k < hours_n && hours[k].start < b; ++k)
            total += (hours[k].end < b ? hours[k].end : b) - (hours[k].start > a ? hours[k].start : a);
    }
    return total;
}

struct site_hours {
    int first_hour, last_hour;
    uint8_t days[7];
};

/* The business hours of [since, until] into `hours` (grown as needed); their number. */
static size_t business_hours(int64_t number, int64_t since, int64_t until,
                             const struct site_hours* site, struct span** hours, size_t* room) {
    size_t n = 0;
    if (site->first_hour > site->last_hour) return 0;
    for (;; ++number) {
        struct local_day d = day_of_number(number);
        if (d.start > until) break;
        if (site->days[(number % 7 + 11) % 7] != 1) continue; /* 1970-01-01 was a Thursday */
        int64_t from = hour_of(&d, site->first_hour), to = hour_of(&d, site->last_hour + 1);
        struct span s = {from > since ? from : since, to < until + 1 ? to : until + 1};
        if (s.end <= s.start) continue;
        if (n == *room && !(*hours = realloc(*hours, (*room = *room * 2 + 16) * sizeof **hours)))
            exit(1);
        (*hours)[n++] = s;
    }
    return n;
}

static void put_optional_fixed(int has, double v, int decimals) {
    put_char(',');
    if (has) put_fixed(v, decimals);
}

struct figures {
    int64_t abends, downtime, in_period, gap_sum, gap_count;
};

static int text_out; /* availability writes its text form instead of CSV */

/* What was written from `start` on, right-aligned in `width` columns (printf's %*s). */
static void align_from(size_t start, size_t width) {
    size_t n = used - start;
    if (n >= width) return;
    memmove(out + start + (width - n), out + start, n);
    memset(out + start, ' ', width - n);
    used += width - n;
}

/* A duration as the text writes it: "3d 04h", "5h 02m", "12m 05s", "45s". */
static void put_span(double seconds) {
    if (!(seconds >= 0) || seconds > 9.2e18) seconds = 0;
    long long total = llround(seconds);
    long long units[] = {total / 86400, total / 3600 % 24, total / 60 % 60, total % 60};
    static const char names[] = "dhms";
    int big = 0;
    while (big < 3 && units[big] == 0) ++big;
    put_int(units[big], 0, ' ');
    put_char(names[big]);
    if (big == 3) return;
    put_char(' ');
    put_int(units[big + 1], 2, '0');
    put_char(names[big + 1]);
}

static void span_column(int has, double seconds, size_t width) {
    size_t at = used;
    if (has)
        put_span(seconds);
    else
        put_char('-');
    align_from(at, width);
    PUT("  ");
}

static void text_column(const char* words, size_t width) {
    size_t at = used;
    put(words, strlen(words));
    align_from(at, width);
    PUT("  ");
}

static void text_heading(int business) {
    text_column("ABENDS", 7);
    text_column("DOWNTIME", 10);
    if (business) text_column("BH DOWNTIME", 11);
    text_column("AVAILABILITY", 12);
    text_column("MTTR", 10);
    if (business) text_column("BH MTTR", 10);
    text_column("MTBF", 12);
    text_column("PER MONTH", 9);
    PUT("SERVER\n");
}

/* A row of the text output; `s` NULL for the total. Without a period `length` is 0. */
static void text_row(const struct server* s, const struct figures* f, int64_t length,
                     const int64_t* counted, int business, size_t server_count) {
    static const double seconds_per_month = 30.436875 * 86400;
    int64_t counted_length = counted ? *counted : length;
    int no_hours = counted && *counted == 0;
    if (used > out_size) flush_out();
    size_t at = used;
    put_int(f->abends, 0, ' ');
    align_from(at, 7);
    PUT("  ");
    span_column(1, (double)f->downtime, 10);
    if (business) {
        if (no_hours)
            text_column("n/a", 11);
        else
            span_column(1, (double)f->in_period, 11);
    }
    at = used;
    double over = s ? (double)counted_length : (double)counted_length * (double)server_count;
    if (no_hours) {
        PUT("n/a");
    } else if (length > 0 && counted_length > 0 && server_count > 0) {
        put_fixed((1.0 - (double)f->in_period / over) * 100.0, 4);
        put_char('%');
    } else {
        put_char('-');
    }
    align_from(at, 12);
    PUT("  ");
    span_column(f->abends > 0, (double)f->downtime / (double)f->abends, 10);
    if (business) {
        if (no_hours)
            text_column("n/a", 10);
        else
            span_column(f->abends > 0, (double)f->in_period / (double)f->abends, 10);
    }
    span_column(f->gap_count > 0, (double)f->gap_sum / (double)f->gap_count, 12);
    at = used;
    if (length > 0)
        put_fixed((double)f->abends / ((double)length / seconds_per_month), 4);
    else
        put_char('-');
    align_from(at, 9);
    PUT("  ");
    if (s) {
        char name[48 * 3 + 3];
        put(name, text_of(s->name, s->len, name));
    } else {
        PUT("(all ");
        put_int((int64_t)server_count, 0, ' ');
        PUT(" servers)");
    }
    put_char('\n');
}

static void text_period(int64_t since, int64_t until, long since_offset, long until_offset,
                        const int64_t* counted, int business, int first) {
    if (used > out_size) flush_out();
    if (!first) put_char('\n');
    PUT("Period ");
    put_iso8601_offset(since, since_offset);
    PUT(" to ");
    put_iso8601_offset(until, until_offset);
    PUT(" (");
    put_span((double)(until - since + 1));
    put_char(')');
    if (business) {
        PUT(", business hours ");
        if (*counted > 0)
            put_span((double)*counted);
        else
            PUT("none");
    }
    PUT("; durations in days, hours, minutes and seconds\n");
    text_heading(business);
}

static void availability_row(const struct server* s, const struct figures* f, int64_t since,
                             int64_t until, long since_offset, long until_offset,
                             const int64_t* counted, int business, size_t server_count) {
    static const double seconds_per_month = 30.436875 * 86400;
    if (text_out) {
        text_row(s, f, until - since + 1, counted, business, server_count);
        return;
    }
    int64_t length = until - since + 1;
    int64_t counted_length = counted ? *counted : length;
    if (used > out_size) flush_out();
    if (s) {
        char name[48 * 3 + 3];
        PUT("server,");
        csv_field(name, text_of(s->name, s->len, name));
    } else {
        PUT("total,");
    }
    put_char(',');
    put_int(f->abends, 0, ' ');
    put_char(',');
    put_int(f->downtime, 0, ' ');
    put_char(',');
    put_int(f->in_period, 0, ' ');
    double over = s ? (double)counted_length : (double)counted_length * (double)server_count;
    put_optional_fixed(counted_length > 0 && server_count > 0, 1.0 - (double)f->in_period / over, 6);
    put_optional_fixed(f->abends > 0, (double)f->downtime / (double)f->abends, 1);
    put_optional_fixed(f->gap_count > 0, (double)f->gap_sum / (double)f->gap_count, 1);
    put_optional_fixed(1, (double)f->abends / ((double)length / seconds_per_month), 4);
    put_char(',');
    put_iso8601_offset(since, since_offset);
    put_char(',');
    put_iso8601_offset(until, until_offset);
    put_char(',');
    put_int(length, 0, ' ');
    if (business) {
        put_char(',');
        put_int(*counted, 0, ' ');
        put_char(',');
        put_int(f->in_period, 0, ' ');
        put_optional_fixed(f->abends > 0, (double)f->in_period / (double)f->abends, 1);
    }
    PUT("\r\n");
}

/* No period at all (no ABEND, or the first after the end): every figure without a value. */
static void availability_none(int business) {
    if (text_out) {
        PUT("Period: none (no --since and no ABEND to start it, or it ends before it starts)\n");
        text_heading(business);
        struct figures none = {0, 0, 0, 0, 0};
        for (size_t i = 0; i < servers_n; ++i) text_row(&servers[i], &none, 0, NULL, business, 1);
        text_row(NULL, &none, 0, NULL, business, servers_n);
        return;
    }
    for (size_t i = 0; i <= servers_n; ++i) {
        if (i < servers_n) {
            char name[48 * 3 + 3];
            PUT("server,");
            csv_field(name, text_of(servers[i].name, servers[i].len, name));
        } else {
            PUT("total,");
        }
        PUT(",0,0,0,,,,,,,");
        if (business) PUT(",,0,");
        PUT("\r\n");
    }
}

static int read_site_hours(const char* dir, struct site_hours* site) {
    char path[4096];
    snprintf(path, sizeof path, "%s/VIGILOR.CFG", dir);
    uint8_t b[142];
    FILE* f = fopen(path, "rb");
    if (!f || fread(b, 1, sizeof b, f) != sizeof b) {
        perror(path);
        return 0;
    }
    fclose(f);
    int start = (int16_t)(b[100] | b[101] << 8), end = (int16_t)(b[106] | b[107] << 8);
    site->first_hour = start < 0 ? 0 : start;
    site->last_hour = end > 23 ? 23 : end;
    memcpy(site->days, b + 112, 7);
    return 1;
}

/* true_floor availability csv|text HISTORY NOW_DATE none|day|month [SITE]: the bytes of
 * `vigilor-report --now NOW_DATE availability [--by UNIT] [--business-hours --site SITE]
 * --format csv|text` over one history. */
static int availability(const char* format, const char* path, const char* now_text,
                        const char* unit_name, const char* site_dir) {
    text_out = !strcmp(format, "text");
    if (!text_out && strcmp(format, "csv") != 0) {
        fprintf(stderr, "true_floor: availability writes csv or text\n");
        return 2;
    }
    enum unit unit = !strcmp(unit_name, "day")     ? unit_day
                     : !strcmp(unit_name, "month") ? unit_month
                                                   : unit_none;
    struct site_hours site = {0, -1, {0}};
    int business = site_dir != NULL;
    if (business && !read_site_hours(site_dir, &site)) return 1;
    int64_t ny, nm, nd;
    if (sscanf(now_text, "%4" SCNd64 "-%2" SCNd64 "-%2" SCNd64, &ny, &nm, &nd) != 3) return 2;
    const int64_t until = mktime_of(ny, nm, nd, 0); /* --now DATE: its first second */
    build_utf8();
    if (!text_out) {
        PUT("scope,server,abends,downtime_seconds,downtime_in_period_seconds,availability,"
            "mttr_seconds,mtbf_seconds,abends_per_month,since,until,period_seconds");
        if (business)
            PUT(",business_hours_seconds,business_downtime_seconds,business_mttr_seconds");
        PUT("\r\n");
    }

    struct walker w;
    walker_open(&w, path, 1);
    int64_t first_abend = INT64_MAX, screens;
    struct server* last = NULL;
    for (const uint8_t* r; (r = next_record(&w, &screens));) {
        size_t len = strnlen((const char*)r, 48);
        if (!last || last->len != len || memcmp(last->name, r, len) != 0) last = server_of(r, len);
        int64_t at = get_i32(r, 48);
        int32_t dt = (int32_t)((uint32_t)get_i32(r, 52) - (uint32_t)get_i32(r, 48));
        int64_t downtime = dt < 0 ? 0 : dt;
        if (at < first_abend) first_abend = at;
        if (at <= until) {
            int64_t key = 0;
            if (unit != unit_none) {
                key = local_day_number(at);
                if (unit == unit_month) {
                    int64_t y, m, d;
                    civil_of(key, &y, &m, &d);
                    key = y * 12 + m - 1;
                }
            }
            add_count(last, key, at, downtime);
        }
        struct span o = {at, at + downtime < until + 1 ? at + downtime : until + 1};
        if (o.end > o.start) add_outage(last, o);
    }
    free(w.block);
    close(w.fd);
    if (first_abend > until) {
        availability_none(business);
        flush_out();
        return 0;
    }
    for (size_t i = 0; i < servers_n; ++i) settle(&servers[i]);

    struct span* hours = NULL;
    size_t hours_room = 0;
    int64_t start = first_abend, number = local_day_number(start);
    for (;;) {
        /* The period from `start` (in local day `number`) to the midnight that starts the next
         * unit, or to the end. */
        struct local_day first = day_of_number(number);
        int64_t key = 0, end = until, next_number = number + 1, y, m, d;
        if (unit == unit_month) {
            civil_of(number, &y, &m, &d);
            key = y * 12 + m - 1;
            next_number = days_of_civil(y + (m == 12), m % 12 + 1, 1);
        } else if (unit == unit_day) {
            key = number;
        }
        struct local_day end_day = first;
        if (unit != unit_none) {
            end = day_of_number(next_number).start - 1;
            if (end < start) {
                number = next_number;
                continue;
            }
            if (unit == unit_month) end_day = day_of_number(next_number - 1);
        }
        if (end >= until) {
            end = until;
            end_day = day_of_number(local_day_number(until));
        }
        int64_t counted = 0;
        size_t hours_n = 0;
        if (business) {
            hours_n = business_hours(number, start, end, &site, &hours, &hours_room);
            for (size_t h = 0; h < hours_n; ++h) counted += hours[h].end - hours[h].start;
        }
        long since_offset = offset_in(&first, start), until_offset = offset_in(&end_day, end);
        if (text_out)
            text_period(start, end, since_offset, until_offset, &counted, business,
                        start == first_abend);
        struct figures total = {0, 0, 0, 0, 0};
        for (size_t i = 0; i < servers_n; ++i) {
            struct server* s = &servers[i];
            struct figures f = {0, 0, 0, 0, 0};
            int64_t first_at = 0, last_at = 0;
            for (; s->unit_at < s->units_n && (unit == unit_none || s->units[s->unit_at].key <= key);
                 ++s->unit_at) {
                const struct unit_count* u = &s->units[s->unit_at];
                first_at = f.abends && first_at < u->first ? first_at : u->first;
                last_at = f.abends && last_at > u->last ? last_at : u->last;
                f.abends += u->abends;
                f.downtime += u->downtime;
            }
            if (f.abends >= 2) f.gap_sum = last_at - first_at, f.gap_count = f.abends - 1;
            f.in_period = outage_seconds(s, start, end + 1, business, hours, hours_n);
            availability_row(s, &f, start, end, since_offset, until_offset,
                             business ? &counted : NULL, business, 1);
            total.abends += f.abends;
            total.downtime += f.downtime;
            total.in_period += f.in_period;
            total.gap_sum += f.gap_sum;
            total.gap_count += f.gap_count;
        }
        availability_row(NULL, &total, start, end, since_offset, until_offset,
                         business ? &counted : NULL, business, servers_n);
        if (end == until) break;
        start = end + 1;
        number = next_number;
    }
    free(hours);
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
    if ((argc == 6 || argc == 7) && !strcmp(argv[1], "availability"))
        return availability(argv[2], argv[3], argv[4], argv[5], argc == 7 ? argv[6] : NULL);
    fprintf(stderr,
            "usage: true_floor list|list-blocks|list-reverse FORMAT HISTORY | list-merge FORMAT "
            "HISTORY... | walk|walk-blocks HISTORY... | "
            "hostile OUT | availability csv|text HISTORY NOW_DATE none|day|month [SITE]\n");
    return 2;
}
