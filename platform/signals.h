// The signals that end a run or fail a write, and what the program does with them.
//
// signals_posix.cpp and signals_windows.cpp implement it.
#pragma once

#include <functional>

namespace satsweep::platform {

// A closed pipe or a file-size limit makes a write fail instead of ending the process.
void make_failed_writes_return();

// Makes the ending signals (SIGTERM, SIGINT, SIGHUP, SIGQUIT) wait, while an entry is being
// written, until it is whole; they end the program as before. A signal that the run was started
// with ignored stays ignored. (SIGKILL cannot wait: it can still cut an entry that spans two
// pages of the file, inside the one write.)
void defer_ending_signals_during_entries();

// While it lives, the ending signals wait (see above).
class EntryWrite {
 public:
  EntryWrite();
  ~EntryWrite();  // delivers an ending signal that came meanwhile
  EntryWrite(const EntryWrite&) = delete;
  EntryWrite& operator=(const EntryWrite&) = delete;
};

// Runs `start_threads` with the ending signals blocked on this thread, then unblocks them: the
// threads it starts begin with them blocked, so that they reach the thread that commits entries
// and nothing happens beside it.
void with_ending_signals_blocked(const std::function<void()>& start_threads);

}  // namespace satsweep::platform
