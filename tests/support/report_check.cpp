/*
 * Walks a report line by line and holds each line against the one due at that place: verdict, time
 * or separator. The running line index alone picks it, index / 3 being the entry and index % 3 the
 * line in it, so a missing or extra line shifts what follows. A last line without its line feed
 * need only be the beginning of what was due, which lets a cut report match; is_whole_report then
 * tells a complete report from a cut one.
 */
#include "tests/support/report_check.h"

#include <algorithm>
#include <string_view>

#include "tests/support/report_text.h"

namespace satsweep::test {
namespace {

constexpr std::string_view kTimePrefix = "Time : ";
constexpr std::string_view kSeparator = "------------------------------";

std::string verdict_line(const ExpectedEntry& entry) {
  return entry.line + "  :  " + (entry.exists ? "Exists" : "Not Exists");
}

bool is_time_line(std::string_view line) {
  return line.substr(0, kTimePrefix.size()) == kTimePrefix &&
         is_default_double_text(line.substr(kTimePrefix.size()));
}

// Up to the prefix's length the part must be a beginning of it, so "Tim" fits. Beyond that only
// the characters are checked, because a cut value such as "1.2e-" is not yet a number that
// is_time_line would take.
bool is_time_line_start(std::string_view part) {
  if (part.size() <= kTimePrefix.size()) return kTimePrefix.substr(0, part.size()) == part;
  if (part.substr(0, kTimePrefix.size()) != kTimePrefix) return false;
  return part.substr(kTimePrefix.size()).find_first_not_of("0123456789.e+-") == part.npos;
}

// Whether `line` (whole, or only its start when `partial`) is line `k` of `entry`.
bool line_fits(const ExpectedEntry& entry, int k, std::string_view line, bool partial) {
  if (k == 1) return partial ? is_time_line_start(line) : is_time_line(line);
  const std::string want = k == 0 ? verdict_line(entry) : std::string(kSeparator);
  return partial ? want.compare(0, line.size(), line) == 0 : want == line;
}

}  // namespace

ReportMatch match_report(const std::string& report, const std::vector<ExpectedEntry>& expected) {
  ReportMatch match;
  const std::string_view whole = report;
  std::size_t pos = 0;
  std::size_t line_index = 0;
  std::size_t entry_start = 0;  // where the entry being read began
  while (pos < report.size()) {
    const std::size_t end = report.find('\n', pos);
    const bool partial = end == std::string::npos;
    const std::string_view line = whole.substr(pos, (partial ? report.size() : end) - pos);
    const std::size_t e = line_index / 3;
    const int k = static_cast<int>(line_index % 3);
    // The bounds test comes first: it keeps expected[e] in range and makes text after the last
    // entry a mismatch.
    if (e >= expected.size() || !line_fits(expected[e], k, line, partial)) {
      match.tail_ok = false;
      match.fault = "report line " + std::to_string(line_index + 1) + " is not line " +
                    std::to_string(k + 1) + " of entry " + std::to_string(e + 1);
      break;
    }
    pos = partial ? report.size() : end + 1;
    ++line_index;
    // An entry counts once the line feed after its separator is there. A report that stops right
    // after the last hyphen keeps tail_ok true, but tail_empty becomes false.
    if (!partial && k == 2) {
      match.whole_entries = e + 1;
      entry_start = pos;
    }
  }
  match.tail_empty = entry_start == report.size();
  return match;
}

bool is_whole_report(const ReportMatch& match, const std::vector<ExpectedEntry>& expected) {
  return match.tail_ok && match.tail_empty && match.whole_entries == expected.size();
}

std::string input_of(const std::vector<ExpectedEntry>& entries) {
  std::string input;
  for (const ExpectedEntry& e : entries) input.append(e.line).push_back('\n');
  return input;
}

std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // An empty line between two feeds is kept: "a\n\nb" gives "a", "" and "b".
  while (pos < bytes.size()) {
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(pos));
      break;
    }
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

}  // namespace satsweep::test
