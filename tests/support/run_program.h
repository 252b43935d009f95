// Runs a program as a child process with a chosen standard input and output, for tests that watch
// the built binary from outside: how it ended and every byte it wrote.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace satsweep::test {

enum class StdinKind {
  kNullDevice,  // /dev/null: reads see the end at once
  kClosed,      // descriptor 0 closed before the program starts
};

enum class StdoutKind {
  kCapture,             // a pipe that is read to its end; the bytes land in RunResult::stdout_bytes
  kCaptureNonBlocking,  // as kCapture, non-blocking and read slowly: writes come back partial
  kClosed,              // descriptor 1 closed before the program starts
  kBrokenPipe,  // a pipe whose read end is closed before the program starts: writes fail (EPIPE)
  kFullDevice,  // /dev/full: every write fails (ENOSPC)
  kNullDevice,  // /dev/null
};

struct RunOptions {
  std::filesystem::path working_dir;  // the program's working directory
  std::vector<std::string> args;      // arguments after argv[0]
  StdinKind stdin_kind = StdinKind::kNullDevice;
  StdoutKind stdout_kind = StdoutKind::kCapture;
  std::chrono::milliseconds timeout{std::chrono::minutes(5)};  // then the child is killed
};

struct RunResult {
  bool exited = false;       // ended by returning from main or calling exit
  int exit_status = -1;      // meaningful when `exited`
  int term_signal = 0;       // the signal that ended it, 0 when it exited
  bool timed_out = false;    // killed because it outlived RunOptions::timeout
  std::string stdout_bytes;  // filled for the two capturing kinds only
  std::string stderr_bytes;  // always captured (sanitizer reports land here)

  bool exited_with(int status) const { return exited && exit_status == status; }
};

// Starts `program` (a path, not searched in PATH) and waits for it to end. The child starts with
// SIGPIPE at its default action and no signal blocked, whatever the test process has set, so that
// the program's own handling of a broken pipe is what gets tested. Throws std::system_error when
// the child cannot be started; a program that cannot be executed ends with status 127.
RunResult run_program(const std::string& program, const RunOptions& options);

// One line for failure messages: how the child ended, then what it wrote to standard error.
std::string describe(const RunResult& result);

}  // namespace satsweep::test
