#include "driver/line_steps.h"

#include <algorithm>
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
#include "runtime/release.h"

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

// How a piece of a line ended.
enum class PieceEnd {
  kLineFeed,  // consumed, not stored
  kInputEnd,
  kFull,  // the room ran out first
};

// Extracts the bytes up to the next line feed into `to`, at most `capacity` - 1 of them (the
// stream writes a zero after them); `stored` says how many.
PieceEnd read_piece(std::istream& input, char* to, std::size_t capacity, std::size_t& stored) {
  input.getline(to, static_cast<std::streamsize>(capacity));
  const auto extracted = static_cast<std::size_t>(input.gcount());
  if (input.eof()) {
    stored = extracted;
    return PieceEnd::kInputEnd;
  }
  if (input.fail()) {
    input.clear(input.rdstate() & ~std::ios::failbit);
    stored = extracted;
    return PieceEnd::kFull;
  }
  stored = extracted - 1;
  return PieceEnd::kLineFeed;
}

// One line read in pieces: a short one in a single piece on the stack, a long one straight into
// its buffer, which grows by doubling within the room the line is given (see read_line). With
// badbit among the stream's exceptions, an allocation that fails inside the stream comes out as
// itself instead of ending the input quietly.
class LineReader {
  static constexpr std::size_t kFirstPiece = 256;

 public:
  LineReader(std::istream& input, std::string& line, ReadRoom& room)
      : input_(input), line_(line), room_(room) {}

  ReadResult read() {
    char first[kFirstPiece];
    std::size_t stored = 0;
    const PieceEnd end = read_piece(input_, first, sizeof first, stored);
    if (end == PieceEnd::kInputEnd && stored == 0) return ReadResult::kEnd;
    while (!within_memory([&] { line_.assign(first, stored); })) {
      if (!may_try_again()) return result_of_shortage();
    }
    if (end == PieceEnd::kFull) {
      for (;;) {
        const std::size_t old = line_.size();
        const std::size_t piece = std::max(old, limits::kInputPiece);
        if (!within_room(piece)) return result_of_shortage();
        const std::size_t room = line_.size() - old;
        if (read_piece(input_, line_.data() + old, room + 1, stored) != PieceEnd::kFull) {
          line_.resize(old + stored);
          break;
        }
        line_.resize(old + stored);
      }
    }
    within_memory([&] { fit_buffer(line_); });  // fitting only saves room; the line is whole
    return ReadResult::kLine;
  }

 private:
  // Makes `line_` longer by at most `wanted` bytes (zeros, to be read over), as far as the room
  // allows, and by at least one; waits alone where the room or memory runs out beside others.
  // False when memory does not suffice alone, or the run stopped. `wanted` is at least one.
  bool within_room(std::size_t wanted) {
    for (;;) {
      std::size_t more = wanted;
      if (!alone_) {
        const std::size_t room = room_.weight();
        alone_ = room == SIZE_MAX;
        if (!alone_ && line_.size() >= room) {
          if (!wait_alone()) return false;
          continue;
        }
        if (!alone_) more = std::min(more, room - line_.size());
      }
      const std::size_t old = line_.size();
      if (within_memory([&] { line_.resize(old + more); })) return true;
      if (!may_try_again()) return false;
    }
  }

  // Memory did not suffice: alone, that is the line's shortage; beside others, the line waits
  // to be alone and tries again. False when it may not.
  bool may_try_again() {
    short_of_memory_ = alone_;
    return !alone_ && wait_alone();
  }

  bool wait_alone() {
    stopped_ = !room_.wait_alone();
    alone_ = !stopped_;
    return alone_;
  }

  ReadResult result_of_shortage() const {
    return short_of_memory_ && !stopped_ ? ReadResult::kOutOfMemory : ReadResult::kEnd;
  }

  std::istream& input_;
  std::string& line_;
  ReadRoom& room_;
  bool alone_ = false;
  bool stopped_ = false;
  bool short_of_memory_ = false;
};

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

// Reading a line in pieces cost a file of short lines on 8 CPUs 1.2 times the time of reading it
// whole, where the reader's pace is the run's.
ReadResult read_line(std::istream& input, std::string& line, ReadRoom& room, bool line_feed_held) {
  if (!line_feed_held) return LineReader(input, line, room).read();
  bool ended = false;
  const bool read = within_memory([&] { ended = !std::getline(input, line); });
  if (!read) return ReadResult::kOutOfMemory;
  return ended ? ReadResult::kEnd : ReadResult::kLine;
}

ReadResult read_line(std::istream& input, std::string& line) {
  NoReadBound alone;
  return read_line(input, line, alone);
}

bool try_decide_entry(AssignmentSearch search, std::vector<std::int32_t>& values,
                      std::string& line) {
  // The entry is appended only once the decision is made, into room reserved first: a shortage
  // leaves the line as it was read.
  return within_memory([&] { decide_and_format(search, values, line); });
}

bool decide_entry(AssignmentSearch search, std::vector<std::int32_t>& values, std::string& line) {
  if (try_decide_entry(search, values, line)) return true;
  release(line);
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
