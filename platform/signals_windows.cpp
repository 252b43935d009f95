// No handler at all. Ctrl+C, Ctrl+Break and closing the console end the process through
// ExitProcess, and a window's end through TerminateProcess; neither stops a WriteFile to a disk
// file part way, since the file system holds off the end of a thread while it copies a write
// into the file. So an entry is on disk whole or not at all without the program's help, and
// there is no closed pipe or file-size limit that could end the process on a write.
#include "platform/signals.h"

namespace satsweep::platform {

void make_failed_writes_return() {}

void defer_ending_signals_during_entries() {}

EntryWrite::EntryWrite() = default;

EntryWrite::~EntryWrite() = default;

void with_ending_signals_blocked(const std::function<void()>& start_threads) { start_threads(); }

}  // namespace satsweep::platform
