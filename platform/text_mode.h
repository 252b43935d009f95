// Line ends as a text-mode stream reads and writes them: a line feed on POSIX, CR LF on
// Windows. The program does this translation itself on files opened in binary mode, so that it
// knows how many bytes reach the disk and byte 0x1A (which ends a text-mode read in the Windows
// C runtime) stays an ordinary byte of its line.
#pragma once

#include <cstddef>
#include <string_view>

namespace satsweep::platform {

#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr bool kInputDropsCrBeforeLf = true;
#else
inline constexpr std::string_view kLineEnd = "\n";
inline constexpr bool kInputDropsCrBeforeLf = false;
#endif

// Removes from bytes[0, count) every carriage return that a line feed follows there, moving the
// rest down; returns the bytes left. A carriage return at the very end stays: the caller, who
// knows whether more bytes follow, decides.
std::size_t drop_cr_before_lf(char* bytes, std::size_t count);

}  // namespace satsweep::platform
