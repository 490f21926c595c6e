// A cache of fault signature ids by the raw texts they were computed from, for a walk that meets
// the same ABEND texts again and again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/fault_signature.h"
#include "history/history_file.h"
#include "history/history_record.h"

namespace vigilor::history {

// The ids of the raw texts met before. A walk over a history meets the same fault in the same
// words again and again, and looking its raw bytes up costs a fraction of the rule. It keeps up
// to key_limit distinct raw (class, reason, process) keys in up to text_limit bytes (4 MiB at
// most) and computes the rest; once full, it stops looking when most look-ups of the last
// key_limit missed (a history whose every reason names another address).
class SignatureCache {
  public:
    static constexpr std::uint32_t default_key_limit = 1u << 16;
    static constexpr std::size_t default_text_limit = std::size_t{4} << 20;
    explicit SignatureCache(std::uint32_t key_limit = default_key_limit,
                            std::size_t text_limit = default_text_limit)
        : key_limit_(key_limit), text_limit_(std::min(text_limit, default_text_limit)) {}
    // A key of the cache: where its raw texts are kept, for good; no_key when they are not.
    static constexpr std::uint32_t no_key = 0xFFFFFFFFu;
    struct Found {
        SignatureId id = 0;
        std::uint32_t key = no_key;
        std::uint32_t value = 0;  // what set_value keeps with the key, 0 until then
        std::size_t slot = 0;     // the key's place in the table, until the next find
        // The texts looked up, as given or as the record holds them.
        std::string_view abend_reason, running_process;
    };
    Found find(std::int32_t exception_number, std::string_view abend_reason,
               std::string_view running_process);
    // The same for a record as read: its texts end at their NUL or at the end of their field.
    Found find(const RecordBytes& record);
    // The same for the record `reader` holds. When it was copied whole from the reader's block
    // (block_from_record), the record after it in the block is hashed now and its place in the
    // table fetched, so that its look-up finds it in the processor's cache. That hash serves the
    // next record only when it comes from the same block (offset and generation): from the
    // very bytes that were hashed.
    Found find(const HistoryReader& reader);
    // A number the caller keeps with the key just found; it reads back from the table's slot
    // of the key, so that the caller's data of the key can be fetched while the key's texts
    // are compared.
    void set_value(const Found& found, std::uint32_t value);
    // Every key's number back to 0.
    void clear_values();
    // The raw texts of a key.
    std::string_view abend_reason(std::uint32_t key) const;
    std::string_view running_process(std::uint32_t key) const;
    // A look-up steps over at most this many keys of other texts: texts that all share one
    // place in the table (a hostile file's) are kept no further, and their ids computed, so
    // that a look-up costs a bounded number of steps whatever the file holds. A grown table
    // places its keys again without the limit, so a key may come to stand beyond it: it is found
    // no more, and its id is computed at each look-up (the ids stay right, only the caching is
    // lost, and only on a file made to crowd one place).
    static constexpr std::size_t probe_limit = 256;
    // Where the table places a key's texts (its low bits), for a test that fills one place.
    static std::uint64_t place_of(std::int32_t exception_number, std::string_view abend_reason,
                                  std::string_view running_process);

  private:
    // Each key in the arena: its Head, then its reason and process, then up to 7 bytes to the
    // next multiple of 8 (a key is where it starts), so that a look-up reads one place.
    struct Head {
        SignatureId id = 0;
        std::int32_t exception_class = 0;  // the exception number, or 32 for any software one
        std::uint16_t reason_size = 0, process_size = 0;
    };
    Head head(std::uint32_t key) const;
    Found look_up(std::uint64_t hash, std::int32_t exception_number, std::string_view abend_reason,
                  std::string_view running_process);
    Found look_up(const RecordBytes& record, std::uint64_t hash, std::size_t reason_size,
                  std::size_t process_size);
    // The hash of the record after the last one found through its reader's block.
    struct NextRecord {
        std::uint64_t offset = 0, generation = 0;  // none while the generation is 0
        std::uint64_t hash = 0;
        std::size_t reason_size = 0, process_size = 0;
    };
    NextRecord next_;
    std::string arena_;
    // Open addressing, at most 70 % full; a slot is 12 bits of the hash, key / 8 + 1 in 20 bits
    // (the arena's limit keeps it below), then the value in the low 32; 0 when free.
    std::vector<std::uint64_t> slots_;
    std::uint32_t key_limit_;
    std::size_t text_limit_;
    std::uint32_t keys_ = 0;
    bool full_ = false, looking_ = true;
    std::uint32_t tried_ = 0, missed_ = 0;  // since the cache filled up
};

}  // namespace vigilor::history
