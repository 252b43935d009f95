// The evaluator's error line and the buffered writer that puts it on standard output.
//
// Error lines are counted rather than printed one by one: a search may owe billions of them, so
// they leave in large writes. A write that fails (closed stream, broken pipe, full disk) is
// dropped and the stream is not tried again; the run itself goes on.
#pragma once

#include <cstdint>
#include <string_view>

namespace satsweep {

// "Ошибка !\n" in Windows-1251.
inline constexpr std::string_view kErrorLine = "\xCE\xF8\xE8\xE1\xEA\xE0 !\n";

// Queues `count` error lines for standard output.
void write_error_lines(std::uint64_t count);

// Hands every queued error line to the operating system.
void flush_error_lines();

// Total of error lines queued since the program started (tests compare differences).
std::uint64_t error_lines_written();

// Where error lines go: a file descriptor, or -1 to count them without writing. Default 1.
void set_error_line_fd(int fd);

}  // namespace satsweep
