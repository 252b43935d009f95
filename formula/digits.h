// How the evaluation reads numbers; the compiled program and the word-wide pass must read them
// exactly the same way.
#pragma once

#include <cstdint>
#include <string_view>

namespace satsweep {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The low byte of the decimal number that starts at `pos`; wraps instead of overflowing.
inline std::int8_t read_number(std::string_view text, std::size_t pos) {
  unsigned value = 0;
  for (; pos < text.size() && is_digit(text[pos]); ++pos) {
    value = (value * 10U + static_cast<unsigned>(text[pos] - '0')) & 0xFFU;
  }
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

}  // namespace satsweep
