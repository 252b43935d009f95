/*
 * Blanks a terminal line with a prefix of one compile-time constant, then a closing carriage
 * return.
 */
#include <algorithm>
#include <array>

#include "platform/terminal.h"

namespace satsweep::platform {
namespace {

constexpr std::array<char, kMostBlankColumns + 1> kBlank = [] {
  std::array<char, kMostBlankColumns + 1> bytes{};
  bytes.fill(' ');
  bytes[0] = '\r';
  return bytes;
}();

}  // namespace

void blank_standard_error_line(std::size_t columns) {
  if (columns == 0) return;
  // For 3 columns, 4 bytes go out: the carriage return and 3 spaces.
  write_standard_error(std::string_view(kBlank.data(), 1 + std::min(columns, kMostBlankColumns)));
  write_standard_error("\r");
}

}  // namespace satsweep::platform
