#include "driver/line_steps.h"

#include <charconv>
#include <chrono>
#include <istream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/text_mode.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

constexpr const char* kSeparator = "------------------------------";

void fit_buffer(std::string& line) {
  const std::size_t spare = line.capacity() - line.size();
  if (spare <= limits::kMostSpareRoom || spare <= line.size() / 4) return;
  std::string fitted;
  fitted.reserve(line.size() + limits::kEntryRoom);
  fitted.append(line);
  line.swap(fitted);
}

// Runs `step`; false when memory did not suffice for it. A string or vector asked to grow past
// its largest size says so with std::length_error, which is the same shortage.
template <class Step>
bool within_memory(Step&& step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return false;
}

// Throws std::bad_alloc or std::length_error when memory does not suffice.
void decide_and_format(AssignmentSearch search, std::vector<std::int32_t>& values,
                       std::string& line) {
  const auto begin = std::chrono::steady_clock::now();
  const std::int32_t count = count_variables(infix_to_postfix(line));
  bool flag = false;
  values.assign(static_cast<std::size_t>(count), 0);
  // Its own statement, so that the first conversion's text is gone before the search, which
  // needs several times the line's length, begins.
  std::string postfix = infix_to_postfix(line);
  search(values, std::move(postfix), 0, count - 1, flag);
  const auto end = std::chrono::steady_clock::now();
  const std::int64_t nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count();
  const double seconds = static_cast<double>(nanoseconds) / 1e9;

  line.reserve(line.size() + limits::kEntryRoom);
  line.append("  :  ").append(verdict_text(flag)).append(platform::kLineEnd).append("Time : ");
  append_seconds(line, seconds);
  line.append(platform::kLineEnd).append(kSeparator).append(platform::kLineEnd);
}

}  // namespace

ReadResult read_line(std::istream& input, std::string& line) {
  bool ended = false;
  // With badbit among the stream's exceptions, an allocation that fails inside getline comes out
  // as itself instead of ending the input quietly.
  const bool read = within_memory([&] {
    ended = !std::getline(input, line);
    if (!ended) fit_buffer(line);
  });
  if (!read) return ReadResult::kOutOfMemory;
  return ended ? ReadResult::kEnd : ReadResult::kLine;
}

bool decide_entry(AssignmentSearch search, std::vector<std::int32_t>& values, std::string& line) {
  if (within_memory([&] { decide_and_format(search, values, line); })) return true;
  line = std::string();
  return false;
}

bool commit_entry(std::ostream& report, const std::string& entry) {
  return hand_entry(report, entry) && report.flush();
}

bool hand_entry(std::ostream& report, const std::string& entry) {
  report.write(entry.data(), static_cast<std::streamsize>(entry.size()));
  return static_cast<bool>(report);
}

// An output stream in the classic locale writes a double as printf's "%.6g" does, and
// std::to_chars with the general format and a precision is defined to write just that.
void append_seconds(std::string& text, double seconds) {
  char digits[32];
  const std::to_chars_result r =
      std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::general, 6);
  text.append(digits, r.ec == std::errc() ? r.ptr : digits);
}

}  // namespace satsweep
