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
