// Reading a report as text: its time values masked so that reports compare byte for byte, and a
// check that each masked value was written in the stream's default floating-point format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace satsweep::test {

// What stands for a time value in a masked report.
inline constexpr std::string_view kTimeMask = "<seconds>";

struct MaskedReport {
  std::string text;                          // the report with every time value replaced
  std::vector<std::string> malformed_times;  // time values not in the default format
};

// Replaces the value of every time line (the second line of each three-line entry, when it
// starts with "Time : ") by kTimeMask. Nothing else is changed, so a report that is out of shape
// still fails a byte comparison.
MaskedReport mask_report_times(std::string_view report);

// True when `text` is how an output stream in the classic locale writes a non-negative finite
// double with its default formatting: six significant digits, general notation, trailing zeros
// dropped ("0", "12.3457", "0.000123457", "2.15e-05", "1.23457e+06").
bool is_default_double_text(std::string_view text);

// One masked entry as the report holds it for `line`: the line, "  :  ", the verdict; the time
// line; 30 hyphens. Each line ends with a line feed.
std::string masked_entry(std::string_view line, std::string_view verdict);

}  // namespace satsweep::test

namespace satsweep::test {

// What is wrong with the time values of `report`, written by a run that took `wall_seconds` from
// its start to its end; empty when nothing is. Every value is in the default format and above
// zero (a decision takes some nanoseconds), and their sum stays within the run's time times the
// CPUs the run may use (lines are decided side by side), which catches a value written in a
// smaller unit. Six significant digits are written for a value of
// 0.1 ms or more unless its last digits happen to be zeros, so among eight or more such values
// at least one must carry six: a writer with fewer digits fails.
std::string check_times(std::string_view report, double wall_seconds);

// The number of significant digits in a time value as written ("0.000123" has three).
int significant_digits(std::string_view text);

}  // namespace satsweep::test
