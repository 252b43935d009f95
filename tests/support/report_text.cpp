/*
 * Handles the time values of a report in two ways: masking them, so that reports of different runs
 * compare equal, and judging them by format, size, sum and digits. Both find a time by its
 * position, the second line of every three, and both rely on is_default_double_text, which parses
 * the text and writes it back. check_times stops at the first problem and returns it as a message,
 * while mask_report_times goes on to the end and collects malformed values beside the masked text.
 */
#include "tests/support/report_text.h"

#include <algorithm>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "tests/support/run_program.h"

namespace satsweep::test {
namespace {

constexpr std::string_view kTimePrefix = "Time : ";

}  // namespace

bool is_default_double_text(std::string_view text) {
  // A leading digit rules out signs, blanks, "inf" and "nan"; the other characters are those of
  // plain and exponent notation.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  if (text.find_first_not_of("0123456789.e+-") != std::string_view::npos) return false;
  // Writing the value back must give the same text: this settles the number of digits, the
  // dropped trailing zeros and the choice between plain and exponent notation.
  const std::string s(text);
  // A new stream starts with the global C++ locale, which may group digits or use another decimal
  // point, so the classic one is set before writing.
  std::ostringstream again;
  again.imbue(std::locale::classic());
  again << std::strtod(s.c_str(), nullptr);
  // "1.50" comes back as "1.5" and "1e-3" as "0.001", so both are refused.
  return again.str() == s;
}

MaskedReport mask_report_times(std::string_view report) {
  MaskedReport masked;
  std::size_t line_index = 0;
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t feed = report.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? report.size() : feed;
    const std::string_view line = report.substr(start, end - start);
    if (line_index % 3 == 1 && line.substr(0, kTimePrefix.size()) == kTimePrefix) {
      const std::string_view value = line.substr(kTimePrefix.size());
      // A malformed value is masked like any other, so comparing the text alone does not reveal
      // it; the caller has to look at malformed_times too.
      if (!is_default_double_text(value)) masked.malformed_times.emplace_back(value);
      masked.text.append(kTimePrefix).append(kTimeMask);
    } else {
      masked.text.append(line);
    }
    // The feed is copied only where there was one, so a report cut in mid-line stays cut in the
    // masked text.
    if (feed != std::string_view::npos) masked.text.push_back('\n');
    start = end + 1;
    ++line_index;
  }
  return masked;
}

std::string masked_entry(std::string_view line, std::string_view verdict) {
  std::string entry;
  entry.append(line).append("  :  ").append(verdict).push_back('\n');
  entry.append(kTimePrefix).append(kTimeMask).push_back('\n');
  entry.append("------------------------------\n");
  return entry;
}

}  // namespace satsweep::test

namespace satsweep::test {

int significant_digits(std::string_view text) {
  // Cutting at the "e" keeps exponent digits out of the count: "2.15e-05" has three. Without an
  // "e", find gives npos and substr keeps the whole text.
  const std::string_view mantissa = text.substr(0, text.find('e'));
  int digits = 0;
  bool leading = true;
  for (char c : mantissa) {
    if (c < '0' || c > '9') continue;
    // Zeros are skipped until the first other digit and counted from there on, so "0.000103" has
    // three digits and "0" has none.
    leading = leading && c == '0';
    if (!leading) ++digits;
  }
  return digits;
}

std::string check_times(std::string_view report, double wall_seconds) {
  constexpr std::size_t kEnoughLongValues = 8;
  double sum = 0;
  std::size_t long_values = 0;
  std::size_t long_values_with_six = 0;
  std::size_t start = 0;
  for (std::size_t index = 0; start < report.size(); ++index) {
    // npos is the largest size_t, so min turns a missing line feed into the end of the report.
    const std::size_t feed = std::min(report.find('\n', start), report.size());
    const std::string_view line = report.substr(start, feed - start);
    start = feed + 1;
    if (index % 3 != 1) continue;
    if (line.substr(0, kTimePrefix.size()) != kTimePrefix) return "no time on line 2 of an entry";
    const std::string value(line.substr(kTimePrefix.size()));
    if (!is_default_double_text(value)) return "time \"" + value + "\" not in the default format";
    const double seconds = std::strtod(value.c_str(), nullptr);
    if (seconds <= 0) return "time \"" + value + "\" is not above zero";
    sum += seconds;
    if (seconds >= 1e-4) {
      ++long_values;
      if (significant_digits(value) == 6) ++long_values_with_six;
    }
  }
  // Lines are decided side by side, one per CPU at most, so their times overlap.
  const auto cpus = static_cast<double>(first_cpus(1024).size());
  // With 4 CPUs, a run of 2 s allows the times to add up to 8 s.
  if (sum > wall_seconds * cpus) {
    return "times add up to " + std::to_string(sum) + " s in a run of " +
           std::to_string(wall_seconds) + " s on " + std::to_string(first_cpus(1024).size()) +
           " CPUs";
  }
  if (long_values >= kEnoughLongValues && long_values_with_six == 0) {
    return "no time of 0.1 ms or more carries six significant digits";
  }
  return {};
}

}  // namespace satsweep::test
