#include "tests/support/report_text.h"

#include <cstdlib>
#include <locale>
#include <sstream>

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
  std::ostringstream again;
  again.imbue(std::locale::classic());
  again << std::strtod(s.c_str(), nullptr);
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
      if (!is_default_double_text(value)) masked.malformed_times.emplace_back(value);
      masked.text.append(kTimePrefix).append(kTimeMask);
    } else {
      masked.text.append(line);
    }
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
