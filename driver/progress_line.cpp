#include "driver/progress_line.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/signals.h"
#include "platform/terminal.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

// Three significant digits or more: "0.412", "3.41", "27.5", "1520".
void append_rate(std::string& text, double rate) {
  const int decimals = rate < 10 ? 2 : rate < 100 ? 1 : 0;
  char digits[32];
  const std::to_chars_result r =
      std::to_chars(digits, digits + sizeof digits, rate, std::chars_format::fixed, decimals);
  text.append(digits, r.ec == std::errc() ? r.ptr : digits);
}

// Columns the line may take: fewer than the terminal has, so that it never wraps.
std::size_t usable_columns() {
  const std::size_t columns = platform::standard_error_columns();
  return (columns != 0 ? columns : limits::kAssumedTerminalColumns) - 1;
}

}  // namespace

std::string progress_text(std::uint64_t done, double seconds, std::size_t columns) {
  std::string rate;
  append_rate(rate, seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
  const std::string parts[] = {"satsweep: deciding line " + std::to_string(done + 1),
                               ", " + std::to_string(done) + " done", ", " + rate + " lines/s"};
  std::string text;
  for (const std::string& part : parts) {
    if (text.size() + part.size() > columns) break;
    text += part;
  }
  return text;
}

ProgressLine::ProgressLine() {
  if (!platform::standard_error_is_terminal()) return;
  const auto start = std::chrono::steady_clock::now();
  // Ending signals go to the thread that commits entries, as with the workers (pipeline.cpp).
  platform::with_ending_signals_blocked([&] {
    try {
      thread_ = std::thread([this, start] { show_until_stopped(start); });
    } catch (const std::system_error&) {
      // No thread, no progress line: the run itself is the same.
    }
  });
}

// A signal between the two blanks the line again, which leaves it as blank.
void ProgressLine::stop() {
  if (!thread_.joinable()) return;
  {
    const MutexLock lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_one();
  thread_.join();
  platform::blank_standard_error_line(std::min(shown_, usable_columns()));
  platform::blank_line_when_ending(0);
}

// Sleeps until the next rewrite is due or the run stops. The next rewrite is due an interval
// after this one was written, so a thread that was held up does not catch up in a burst.
void ProgressLine::show_until_stopped(std::chrono::steady_clock::time_point start) {
  const MutexLock lock(mutex_);
  auto due = start + limits::kProgressDelay;
  while (!stopped_) {
    if (wake_.wait_until(mutex_, due) || stopped_) continue;
    const MutexUnlock unlocked(mutex_);
    const auto now = std::chrono::steady_clock::now();
    show(std::chrono::duration<double>(now - start).count());
    due = now + limits::kProgressInterval;
  }
}

// The new text, then spaces over what is left of a longer one. The columns a signal would blank
// grow before the write, so that a line it interrupts is still covered.
void ProgressLine::show(double seconds) {
  const std::size_t columns = usable_columns();
  const std::string text = progress_text(done_.load(std::memory_order_relaxed), seconds, columns);
  const std::size_t covered = std::max(text.size(), std::min(shown_, columns));
  std::string bytes = "\r" + text;
  bytes.append(covered - text.size(), ' ');
  platform::blank_line_when_ending(std::max(shown_, covered));
  platform::write_standard_error(bytes);
  shown_ = covered;
  platform::blank_line_when_ending(shown_);
}

}  // namespace satsweep
