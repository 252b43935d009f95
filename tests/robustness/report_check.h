// Checks a report against the entries it should hold, with the time values checked for their
// format only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace satsweep::robustness {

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

// Compares `report` with the entries, in order. A report cut anywhere (a kill, a full disk)
// matches a prefix of them: some whole entries and possibly the start of the next.
ReportMatch match_report(const std::string& report, const std::vector<ExpectedEntry>& expected);

// Whether the report holds exactly the expected entries and nothing else.
bool is_whole_report(const ReportMatch& match, const std::vector<ExpectedEntry>& expected);

// `count` copies of the error line.
std::string error_lines(std::uint64_t count);

// The input lines of a file's bytes as the program reads them: split at line feeds, no empty
// line after a final line feed.
std::vector<std::string> split_lines(const std::string& bytes);

}  // namespace satsweep::robustness
