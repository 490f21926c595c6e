// What a signal may do to the console and vigilor-report. SIGPIPE and SIGXFSZ are ignored, so a
// write that cannot go on returns EPIPE or EFBIG and the error paths report it. Every other signal
// whose default action ends the process first runs the registered cleanups (the terminal given
// back, a save's temporary file removed, the old bytes of a file being rewritten in place put
// back), and then does what it did before: its earlier handler or its
// default action. A signal the program was started with ignored stays ignored.
#pragma once

namespace vigilor::platform {

// Run from the signal handler: only async-signal-safe calls.
using FatalSignalCleanup = void (*)();

// Takes the signals as above; harmless to call again. The terminal backend calls it before the
// curses library looks at the signals, and every save calls it, so that a program that writes
// files is covered without doing anything.
void install_fatal_signal_handlers();

// Cleanups run in the reverse order of registration, and only in the process that registered
// them (not in a child forked since, as the printer's spooler is); false when the table (8) is
// full.
bool add_fatal_signal_cleanup(FatalSignalCleanup cleanup);
void remove_fatal_signal_cleanup(FatalSignalCleanup cleanup);
// Adds `cleanup` unless this process registered it already (a child forked since registers its
// own: what its parent registered does not run there).
bool ensure_fatal_signal_cleanup(FatalSignalCleanup cleanup);

// For a forked child before it executes another program: every signal taken here goes back to
// what it was when the program started (ignored stays ignored, anything else its default), and
// SIGPIPE and SIGXFSZ to their defaults, since an ignored signal stays ignored across exec.
// Async-signal-safe.
void reset_signals_for_exec();

// The signals whose handlers this module installs, for tests: a count and the n-th signal.
int fatal_signal_count();
int fatal_signal(int n);

}  // namespace vigilor::platform
