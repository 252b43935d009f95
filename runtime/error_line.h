// The evaluator's error line and the buffered writer that puts it on standard output.
//
// Error lines are counted rather than printed one by one: a search may owe billions of them, so
// they leave in large writes. A write that fails (closed stream, broken pipe, full disk) is
// dropped and the stream is not tried again; the run itself goes on.
//
// The writer belongs to one thread. A line decided on another thread captures its error lines
// (ErrorLineCapture) and the writer's thread writes the count when that line's turn comes, so
// standard output receives the same bytes whatever thread decided which line.
#pragma once

#include <cstdint>
#include <string_view>

namespace satsweep {

// "Ошибка !" in Windows-1251 and a line end as a text-mode stream writes it: a line feed, CR LF
// on Windows.
#ifdef _WIN32
inline constexpr std::string_view kErrorLine = "\xCE\xF8\xE8\xE1\xEA\xE0 !\r\n";
#else
inline constexpr std::string_view kErrorLine = "\xCE\xF8\xE8\xE1\xEA\xE0 !\n";
#endif

// Queues `count` error lines for standard output.
void write_error_lines(std::uint64_t count);

// Hands every queued error line to the operating system.
void flush_error_lines();

// Whether error lines queued now would be written: false while a capture lives on this thread, and
// when standard output is the null device or failed, where they are only counted.
bool error_lines_reach_output();

// Total of error lines queued since the program started (tests compare differences).
std::uint64_t error_lines_written();

// Where error lines go: a file descriptor, or -1 to count them without writing. Default 1.
void set_error_line_fd(int fd);

// While it lives, the error lines queued on the constructing thread only add to its count: they
// are neither written nor counted by error_lines_written(), and flush_error_lines() does nothing
// on that thread. Captures do not nest; the count saturates at the largest value.
class ErrorLineCapture {
 public:
  ErrorLineCapture();
  ~ErrorLineCapture();
  ErrorLineCapture(const ErrorLineCapture&) = delete;
  ErrorLineCapture& operator=(const ErrorLineCapture&) = delete;

  std::uint64_t lines() const { return lines_; }

 private:
  std::uint64_t lines_ = 0;
};

}  // namespace satsweep
