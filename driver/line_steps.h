// The three steps one line goes through, each on its own so that they can run apart.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/pipeline.h"

namespace satsweep {

enum class ReadResult {
  kLine,         // `line` holds the next line, without its line feed
  kEnd,          // no line left (or the input failed: the caller asks the stream's buffer)
  kOutOfMemory,  // the line does not fit in memory
};

// Reads the next line into `line`, reusing its buffer. A long line leaves no more than a little
// spare room in the buffer, so that the room an entry needs is there and nothing is doubled. A
// line that outgrows `room` waits to be alone before it grows on, and one that memory does not
// suffice for beside other lines waits to be alone and tries again: it is out of memory only
// alone. A run that stops meanwhile reads as the end.
// `line_feed_held` says that the input's buffer holds the next line feed: the line is then read
// whole at once, as it cannot outgrow that buffer.
ReadResult read_line(std::istream& input, std::string& line, ReadRoom& room,
                     bool line_feed_held = false);

// As above, with nothing beside the line.
ReadResult read_line(std::istream& input, std::string& line);

// Decides `line` and turns the buffer into its entry, the report's three lines: the line as read,
// "  :  " and the verdict; "Time : " and the seconds the decision took; 30 hyphens. The time
// covers the two conversions, the count and the search. `values` is the search's vector, kept
// between lines. False when memory does not suffice for the line: then `line` is emptied, and
// what the search had built is gone.
bool decide_entry(AssignmentSearch search, std::vector<std::int32_t>& values, std::string& line);

// As decide_entry, but a line that memory does not suffice for is kept as read, to be decided
// again.
bool try_decide_entry(AssignmentSearch search, std::vector<std::int32_t>& values,
                      std::string& line);

// Hands `entry` to the report in one write and flushes it; false when the report failed.
bool commit_entry(std::ostream& report, const std::string& entry);

// Hands `entry` to the report in one write, to leave with the entries after it at the next flush;
// false when the report failed.
bool hand_entry(std::ostream& report, const std::string& entry);

// The seconds as an output stream writes a double in its default format in the classic locale:
// six significant digits, plain or exponent notation, trailing zeros dropped.
void append_seconds(std::string& text, double seconds);

}  // namespace satsweep
