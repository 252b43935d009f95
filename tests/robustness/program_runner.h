// Runs the built program as a child process in a scratch folder, with a chosen standard output.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace satsweep::robustness {

using test::ScratchDir;

struct RunOptions {
  // Descriptor that becomes the program's standard output; kClosed runs it with none open.
  int stdout_fd = kClosed;
  // Largest size in bytes that a file written by the program may reach, 0 for no limit. Writes
  // beyond it fail as on a full disk (SIGXFSZ is ignored in the program).
  std::uint64_t file_size_limit = 0;

  static constexpr int kClosed = -1;
};

struct ExitStatus {
  bool exited = false;    // ended by returning or calling exit, rather than by a signal
  int code = -1;          // exit status when `exited`
  int signal = 0;         // the ending signal otherwise
  long peak_rss_kib = 0;  // includes the forked copy of the caller that started the program
};

// Starts the program in `dir`. Every other descriptor of this process is closed in the child,
// SIGPIPE has its default action there, and standard input is the null device.
pid_t start_program(const std::filesystem::path& dir, const RunOptions& options);

// Waits for a started program to end.
ExitStatus wait_program(pid_t pid);

inline ExitStatus run_program(const std::filesystem::path& dir, const RunOptions& options) {
  return wait_program(start_program(dir, options));
}

// Runs the program in `dir` with standard output into the file `stdout_file`.
ExitStatus run_with_stdout_file(const std::filesystem::path& dir,
                                const std::filesystem::path& stdout_file);

// Whether this process may read or write files that permissions deny (root, as in containers).
bool permissions_are_bypassed();

}  // namespace satsweep::robustness
