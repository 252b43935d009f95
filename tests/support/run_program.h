// Runs a program as a child process with a chosen standard input and output, limits and user,
// for tests that watch the built binary from outside: how it ended, every byte it wrote to the
// captured streams, its peak memory and how long it ran.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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
  kPipeClosedLater,  // a pipe read for a megabyte, then closed: later writes fail (EPIPE)
  kFullDevice,       // /dev/full: every write fails (ENOSPC)
  kNullDevice,       // /dev/null
  kFile,             // RunOptions::stdout_file, created or emptied by the runner
  kDescriptor,       // RunOptions::stdout_fd as it is (the caller keeps and closes it)
};

enum class StderrKind {
  kCapture,   // a pipe that is read to its end; the bytes land in RunResult::stderr_bytes
  kTerminal,  // a pseudo-terminal in raw mode, so its bytes pass unchanged; they land there too
};

struct RunOptions {
  std::filesystem::path working_dir;  // the program's working directory
  std::vector<std::string> args;      // arguments after argv[0]
  StdinKind stdin_kind = StdinKind::kNullDevice;
  StdoutKind stdout_kind = StdoutKind::kCapture;
  std::filesystem::path stdout_file;  // for kFile
  int stdout_fd = -1;                 // for kDescriptor
  StderrKind stderr_kind = StderrKind::kCapture;
  unsigned short terminal_columns = 0;  // the width the terminal tells for kTerminal, 0 for none
  // Largest size in bytes of a file the program writes (RLIMIT_FSIZE), 0 for none. The child
  // starts with SIGXFSZ at its default action, so the program must ignore it itself.
  std::uint64_t file_size_limit = 0;
  std::uint64_t address_space_limit = 0;  // RLIMIT_AS in bytes, 0 for none
  // Run as the unprivileged user "nobody" when this process is root, so that file permissions
  // apply; any other user already has them applied. "nobody" then runs a copy of the program
  // in a folder that everyone may enter, wherever the build tree lies.
  bool unprivileged = false;
  // Processes and threads the program may have (RLIMIT_NPROC), 0 for no limit. The limit counts
  // every process of the user, and root is not held to it: where this process is root, the
  // program runs unprivileged as a user of its own, that no other process has.
  std::uint64_t thread_limit = 0;
  // The CPUs the program may run on (its affinity mask, set before it starts); empty for those
  // of this process.
  std::vector<int> cpus;
  std::chrono::milliseconds timeout{std::chrono::minutes(5)};  // then the child is killed
  // Signals the program starts with ignored, as under nohup.
  std::vector<int> ignored_signals;
};

struct RunResult {
  bool exited = false;       // ended by returning from main or calling exit
  int exit_status = -1;      // meaningful when `exited`
  int term_signal = 0;       // the signal that ended it, 0 when it exited
  bool timed_out = false;    // killed because it outlived RunOptions::timeout
  std::string stdout_bytes;  // filled for the two capturing kinds only
  std::string stderr_bytes;  // always captured, on a pipe or a terminal (sanitizer reports too)
  long peak_rss_kib = 0;     // includes the forked copy of the caller that started the program
  double wall_seconds = 0;   // from just before the start to the end

  bool exited_with(int status) const { return exited && exit_status == status; }
};

// Starts `program` (a path, not searched in PATH) and waits for it to end. The child starts with
// SIGPIPE and SIGXFSZ at their default actions (those of RunOptions::ignored_signals ignored), no
// signal blocked and no core file, whatever the test process has set, so that the program's own
// handling is what gets tested. Throws std::system_error when the child cannot be started; a
// program that cannot be executed ends with status 127.
RunResult run_program(const std::string& program, const RunOptions& options);

// The first `count` CPUs this process may run on (fewer when it may run on fewer).
std::vector<int> first_cpus(std::size_t count);

// Why a test that needs `count` CPUs cannot run here, for GTEST_SKIP: "needs N CPUs, this
// machine has M", M counting the CPUs this process may run on; "" when there are enough.
// first_cpus() quietly gives fewer, and a comparison of one CPU with "several" that are one
// would pass without showing anything.
std::string cpus_missing(std::size_t count);

// A program started in the background, for tests that act while it runs (kill it, hold a lock).
// Standard output cannot be captured this way; standard error is a pipe (or a terminal) that
// `finish` reads.
class StartedProgram {
 public:
  StartedProgram(const std::string& program, const RunOptions& options);
  ~StartedProgram();  // kills and reaps a program not finished
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Reads standard error until it holds `text` (`times` times over); false when the program ended
  // or a minute passed first.
  bool wait_for_stderr(std::string_view text, std::size_t times = 1);
  // Reads standard error to its end and waits for the program.
  RunResult finish();

 private:
  pid_t pid_ = -1;
  int stderr_fd_ = -1;
  std::string stderr_bytes_;
  std::chrono::steady_clock::time_point start_;
};

// One line for failure messages: how the child ended, then what it wrote to standard error.
std::string describe(const RunResult& result);

}  // namespace satsweep::test
