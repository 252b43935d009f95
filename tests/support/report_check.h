// Checks a report against the entries it should hold, for reports that may be cut anywhere (a
// kill, a full disk). Time values are checked for their format here, for their values by
// check_times (report_text.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace satsweep::test {

struct ExpectedEntry {
  std::string line;  // the formula line as the program reads it
  bool exists = false;
};

// How far a report matches its expected entries.
struct ReportMatch {
  std::size_t whole_entries = 0;  // leading entries present, all three lines, and right
  bool tail_ok = true;            // what follows them is the start of the next entry
  bool tail_empty = true;         // nothing follows them
  std::string fault;              // first mismatch, for the failure message
};

// Compares `report` with the entries, in order. A report cut anywhere matches a prefix of them:
// some whole entries and possibly the start of the next.
ReportMatch match_report(const std::string& report, const std::vector<ExpectedEntry>& expected);

// Whether the report holds exactly the expected entries and nothing else.
bool is_whole_report(const ReportMatch& match, const std::vector<ExpectedEntry>& expected);

// Whether the report holds whole entries only, the first `match.whole_entries` of the expected.
inline bool is_whole_entry_prefix(const ReportMatch& match) {
  return match.tail_ok && match.tail_empty;
}

// The input file for the entries: each line and a line feed.
std::string input_of(const std::vector<ExpectedEntry>& entries);

// The input lines of a file's bytes as the program reads them: split at line feeds, no empty
// line after a final line feed.
std::vector<std::string> split_lines(const std::string& bytes);

}  // namespace satsweep::test
