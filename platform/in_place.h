// Rewriting a file in place, for a file a rename would take something from (another owner, hard
// links, attributes that cannot be copied): the old bytes are kept in memory, the new ones
// written from offset 0, the file truncated and flushed; a failure, or a fatal signal meanwhile,
// puts the old bytes back (the latter through the cleanup it registers with the signal chain).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/result.h"

namespace vigilor::platform {

// The old bytes of a file being rewritten, and the signal table's entry that points at them.
// Moving hands both over; dropping it frees the entry (it puts nothing back by itself).
class InPlaceUndo {
  public:
    // Reads the whole file on `fd` (FileOp::read): the errno of a failed read.
    static Result<InPlaceUndo> take(int fd);
    InPlaceUndo() = default;
    ~InPlaceUndo() { release(); }
    InPlaceUndo(InPlaceUndo&& other) noexcept;
    InPlaceUndo& operator=(InPlaceUndo&& other) noexcept;
    InPlaceUndo(const InPlaceUndo&) = delete;
    InPlaceUndo& operator=(const InPlaceUndo&) = delete;

    // Writes the old bytes back, truncates and flushes, as the signal's cleanup does.
    void put_back() const;

  private:
    void release();
    int fd_ = -1;
    std::vector<std::uint8_t> old_;
    int slot_ = -1;
};

// Writes `bytes` over the file on `fd`; on failure the old bytes are back. EACCES when the file
// cannot be read (`readable` false), since a failure half-way could then not be undone.
Status rewrite_in_place(int fd, bool readable, std::span<const std::uint8_t> bytes);

}  // namespace vigilor::platform
