// The error line the program writes on standard output, spelled out byte by byte here rather
// than taken from the engine, so that a changed byte there is a difference here.
#pragma once

#include <cstddef>
#include <string>

namespace satsweep::test {

// "Ошибка !" and a line feed in Windows-1251.
inline constexpr char kErrorLineBytes[] = {'\xCE', '\xF8', '\xE8', '\xE1', '\xEA',
                                           '\xE0', '\x20', '\x21', '\x0A'};
inline constexpr std::size_t kErrorLineSize = sizeof kErrorLineBytes;

// `count` copies of the error line.
inline std::string error_lines(std::size_t count) {
  std::string lines;
  lines.reserve(count * kErrorLineSize);
  for (std::size_t i = 0; i < count; ++i) lines.append(kErrorLineBytes, kErrorLineSize);
  return lines;
}

}  // namespace satsweep::test
