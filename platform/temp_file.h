// A temporary file next to the file it becomes or replaces: ".NAME.XXXXXX" in the same
// directory, created exclusively and never through a link. As git's tempfile under its
// lockfile, it is removed when dropped uncommitted, and on a fatal signal by the cleanup it
// registers with the signal chain (add_fatal_signal_cleanup), which knows nothing of files. Only
// the process that created it removes it: a child forked meanwhile leaves it alone.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/fd.h"
#include "platform/result.h"

namespace vigilor::platform {

// What a fatal signal finds to undo of one temporary file, in a table the handler reads.
// Owned by one TempFile; moving hands it over, dropping it undoes what is pending.
class PendingTemp {
  public:
    enum State : int { none = 0, at_temp = 1, exchanged = 2 };
    PendingTemp() = default;
    PendingTemp(int dir, const std::string& temp, const std::string& name);
    ~PendingTemp() { reset(); }
    PendingTemp(PendingTemp&& other) noexcept;
    PendingTemp& operator=(PendingTemp&& other) noexcept;
    PendingTemp(const PendingTemp&) = delete;
    PendingTemp& operator=(const PendingTemp&) = delete;

    // What the temporary name holds now: the new file (at_temp), the old one after a swap
    // (exchanged), or nothing left to remove (none).
    void set(State state);
    State state() const { return state_; }
    int dir() const { return dir_; }
    const std::string& temp() const { return temp_; }
    const std::string& name() const { return name_; }
    // Undoes what is pending (the swap, then the temporary file) and frees the table's entry.
    void reset();

  private:
    int dir_ = -1;
    std::string temp_, name_;
    int slot_ = -1;  // the signal table's entry, or -1 when the table was full
    State state_ = none;
};

class TempFile {
  public:
    // Creates the temporary file of `name` in `dir` (a descriptor that outlives it) with
    // `mode`; FileOp::create may be failed by a test.
    static Result<TempFile> create(int dir, const std::string& name, mode_t mode);

    int fd() const { return fd_.get(); }
    bool valid() const { return fd_.valid() || pending_.state() != PendingTemp::none; }
    // Closes the descriptor: 0 or close's errno.
    int close() { return fd_.close(); }
    // Puts the flushed file at its name, never over a file that appeared there, then flushes the
    // directory; when that fails the new file goes again (there was none before).
    int commit_new();
    // Swaps the flushed file with `old`, the file at its name, flushes the directory and only
    // then lets the old one go: a directory that cannot be flushed gets the old file back.
    // ESTALE when something else took the name after it was opened.
    int commit_replacing(const struct stat& old);
    // Removes the file; nothing when it was committed.
    void remove();

  private:
    PendingTemp pending_;
    Fd fd_;
};

}  // namespace vigilor::platform
