// The signals that end a run or fail a write, and what the program does with them.
//
// signals_posix.cpp and signals_windows.cpp implement it.
#pragma once

#include <cstddef>
#include <functional>

namespace satsweep::platform {

// A closed pipe or a file-size limit makes a write fail instead of ending the process.
void make_failed_writes_return();

// Makes the ending signals wait, while an entry is being written, until it is whole; they end the
// program as before. These are the catchable signals whose default action ends the process and
// that come from outside it: SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,
// SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT and SIGRTMIN to SIGRTMAX, where the
// system has them; not the faults of an instruction, nor SIGABRT. A signal that the run was
// started with ignored stays ignored. (SIGKILL cannot wait: it can still cut an entry that spans
// two pages of the file, inside the one write.)
void defer_ending_signals_during_entries();

// While it lives, the ending signals wait (see above).
class EntryWrite {
 public:
  EntryWrite();
  ~EntryWrite();  // delivers an ending signal that came meanwhile
  EntryWrite(const EntryWrite&) = delete;
  EntryWrite& operator=(const EntryWrite&) = delete;
};

// From now until it is called with 0, a signal that ends the run first blanks the first `columns`
// columns of the terminal line on standard error (blank_standard_error_line), so that a progress
// line shown there does not outlive the run; on Windows, so do Ctrl+C, Ctrl+Break and closing the
// console. Any thread may call it.
void blank_line_when_ending(std::size_t columns);

// Runs `start_threads` with the ending signals blocked on this thread, then unblocks them: the
// threads it starts begin with them blocked, so that they reach the thread that commits entries
// and nothing happens beside it.
void with_ending_signals_blocked(const std::function<void()>& start_threads);

}  // namespace satsweep::platform
