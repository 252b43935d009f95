// No handler that changes how a run ends. Ctrl+C, Ctrl+Break and closing the console end the
// process through ExitProcess, and a window's end through TerminateProcess; neither stops a
// WriteFile to a disk file part way, since the file system holds off the end of a thread while it
// copies a write into the file. So an entry is on disk whole or not at all without the program's
// help, and there is no closed pipe or file-size limit that could end the process on a write.
#include <windows.h>

#include <atomic>

#include "platform/signals.h"
#include "platform/terminal.h"

namespace satsweep::platform {
namespace {

std::atomic<std::size_t> columns_to_blank{0};

// Runs on a thread of its own that the console starts; returning FALSE hands the event on to the
// default handler, which ends the process as before.
BOOL WINAPI blank_before_ending(DWORD) {
  blank_standard_error_line(columns_to_blank.load());
  return FALSE;
}

}  // namespace

void make_failed_writes_return() {}

void defer_ending_signals_during_entries() {}

EntryWrite::EntryWrite() = default;

EntryWrite::~EntryWrite() = default;

void blank_line_when_ending(std::size_t columns) {
  static const bool installed = ::SetConsoleCtrlHandler(blank_before_ending, TRUE) != 0;
  (void)installed;
  columns_to_blank.store(columns);
}

void with_ending_signals_blocked(const std::function<void()>& start_threads) { start_threads(); }

}  // namespace satsweep::platform
