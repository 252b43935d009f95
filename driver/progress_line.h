// The progress line of a long run: once a run has lasted limits::kProgressDelay, one line on
// standard error tells how many lines are done, at what rate, and which line is being decided,
// rewritten in place every limits::kProgressInterval and blanked when the run ends (or a signal
// ends it). Only where standard error is a terminal: elsewhere nothing is written there and no
// thread starts, so files and pipes receive the same bytes as from a run without it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "driver/batch.h"
#include "runtime/mutex.h"

namespace satsweep {

// The line after `seconds` with `done` lines done, of at most `columns` characters:
// "satsweep: deciding line 13, 12 done, 3.41 lines/s". Where it is too long its last parts are
// left out, never part of a number; "" when even the first does not fit.
std::string progress_text(std::uint64_t done, double seconds, std::size_t columns);

class ProgressLine {
 public:
  // Starts the run's clock, and the thread that shows the line when standard error is a
  // terminal.
  ProgressLine();
  ~ProgressLine() { stop(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // What the batch counts the lines it committed in, or null when no line is shown.
  LineCounter* counter() { return thread_.joinable() ? &done_ : nullptr; }

  // Ends the thread at once and blanks the line, so that the run's messages may follow.
  void stop() EXCLUDES(mutex_);

 private:
  void show_until_stopped(std::chrono::steady_clock::time_point start) EXCLUDES(mutex_);
  void show(double seconds);

  LineCounter done_{0};
  Mutex mutex_;
  CondVar wake_;
  bool stopped_ GUARDED_BY(mutex_) = false;
  std::size_t shown_ = 0;  // columns the line takes on the terminal; the thread's until it ends
  std::thread thread_;
};

}  // namespace satsweep
