#include "tests/support/report_text.h"

#include <cstdlib>
#include <locale>
#include <regex>
#include <sstream>

namespace satsweep::test {
namespace {

constexpr std::string_view kTimePrefix = "Time : ";

}  // namespace

bool is_default_double_text(std::string_view text) {
  // The shapes of general notation: an integer, a fraction without trailing zeros, or one digit
  // (and a fraction without trailing zeros) with a signed exponent of at least two digits.
  static const std::regex shape(
      R"((0|[1-9][0-9]*)(\.[0-9]*[1-9])?|[1-9](\.[0-9]*[1-9])?e[+-][0-9]{2,3})");
  const std::string s(text);
  if (!std::regex_match(s, shape)) return false;
  // The shape alone allows too many digits or the wrong notation for the exponent; writing the
  // value back must give the same text.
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
