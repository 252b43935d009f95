// Standard error as a terminal, for the progress line that a long run shows there.
//
// terminal_posix.cpp and terminal_windows.cpp implement it.
#pragma once

#include <cstddef>
#include <string_view>

namespace satsweep::platform {

// Whether standard error is a terminal (on Windows, a console), where a line rewritten in place
// shows progress; a file, a pipe or the null device is not.
bool standard_error_is_terminal();

// The width of that terminal in columns, or 0 when it cannot be told.
std::size_t standard_error_columns();

// Writes all of `bytes` on standard error; what cannot be written is dropped.
void write_standard_error(std::string_view bytes);

// Blanks the first `columns` columns (at most kMostBlankColumns) of the line the cursor is on: a
// carriage return, spaces and a carriage return, no escape sequence, which a Windows console may
// not know. It allocates nothing and makes only system calls that are safe in a signal handler.
inline constexpr std::size_t kMostBlankColumns = 256;
void blank_standard_error_line(std::size_t columns);

}  // namespace satsweep::platform
