/*
 * Forks a child, sets up its folder, descriptors, limits and signals, then replaces it with the
 * program, while the parent waits and turns the wait status into a result. A setup or exec failure
 * in the child shows up as exit code 127; failures in the parent throw std::system_error.
 */
#include "tests/robustness/program_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace satsweep::robustness {
namespace {

[[noreturn]] void throw_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// In the forked child: only async-signal-safe calls until exec.
[[noreturn]] void exec_child(const char* dir, const RunOptions& options) {
  if (chdir(dir) != 0) _exit(127);
  const int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd < 0 || dup2(null_fd, 0) < 0) _exit(127);
  if (options.stdout_fd == RunOptions::kClosed) {
    close(1);
  } else if (options.stdout_fd != 1 && dup2(options.stdout_fd, 1) < 0) {
    _exit(127);
  }
  // Must follow the redirections: stdout_fd itself is closed here when it is 3 or above, and only
  // its copy at 1 remains.
  close_range(3, ~0U, 0);
  if (options.file_size_limit != 0) {
    const rlimit limit{options.file_size_limit, options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    // Ignored signals stay ignored across exec, so an oversized write fails with EFBIG instead of
    // killing the program.
    signal(SIGXFSZ, SIG_IGN);
  }
  signal(SIGPIPE, SIG_DFL);
  execl(SATSWEEP_PROGRAM, SATSWEEP_PROGRAM, static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

pid_t start_program(const std::filesystem::path& dir, const RunOptions& options) {
  // Built before the fork because allocating memory in the child is not async-signal-safe.
  const std::string dir_name = dir.string();
  const pid_t pid = fork();
  if (pid < 0) throw_errno("fork");
  if (pid == 0) exec_child(dir_name.c_str(), options);
  return pid;
}

ExitStatus wait_program(pid_t pid) {
  int status = 0;
  rusage usage{};
  // A signal handled by this process can interrupt the wait, which is then simply repeated.
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw_errno("wait4");
  }
  ExitStatus result;
  result.exited = WIFEXITED(status);
  // A child killed by signal 9 gives code -1 and signal 9.
  result.code = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.peak_rss_kib = usage.ru_maxrss;
  return result;
}

ExitStatus run_with_stdout_file(const std::filesystem::path& dir,
                                const std::filesystem::path& stdout_file) {
  const std::string name = stdout_file.string();
  // The copy dup2 makes at 1 does not inherit close-on-exec, so it survives into the program.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw_errno("open " + name);
  RunOptions options;
  options.stdout_fd = fd;
  const ExitStatus status = run_program(dir, options);
  close(fd);
  return status;
}

bool permissions_are_bypassed() {
  const ScratchDir probe;
  probe.write_file("probe", "x");
  std::filesystem::permissions(probe / "probe", std::filesystem::perms::none);
  // With all permission bits cleared, opening succeeds only for a process that bypasses them.
  const int fd = open((probe / "probe").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

}  // namespace satsweep::robustness
