#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace satsweep::test {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void throw_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Descriptors the parent opens for the child are close-on-exec, so the program inherits only the
// three that the child puts in place with dup2 (which clears the flag on the copy).
struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe make_pipe() {
  int fds[2];
  if (pipe(fds) != 0) throw_errno("pipe");
  for (int fd : fds) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return {fds[0], fds[1]};
}

int open_device(const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC);
  if (fd < 0) throw_errno(std::string("open ") + path);
  return fd;
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The descriptors that become the child's standard output: `write` is what the child gets (-1
// for none), `read` what the parent reads (-1 when nothing is captured).
Pipe prepare_stdout(StdoutKind kind) {
  Pipe out{};
  switch (kind) {
    case StdoutKind::kCapture:
      out = make_pipe();
      break;
    case StdoutKind::kCaptureNonBlocking:
      out = make_pipe();
      fcntl(out.write, F_SETFL, fcntl(out.write, F_GETFL) | O_NONBLOCK);
      break;
    case StdoutKind::kBrokenPipe:
      out = make_pipe();
      close_fd(out.read);  // no reader from the start: every write gets EPIPE
      break;
    case StdoutKind::kFullDevice:
      out.write = open_device("/dev/full", O_WRONLY);
      break;
    case StdoutKind::kNullDevice:
      out.write = open_device("/dev/null", O_WRONLY);
      break;
    case StdoutKind::kClosed:
      break;
  }
  return out;
}

// What the child needs, prepared before fork so that the child only calls async-signal-safe
// functions between fork and exec.
struct ChildSetup {
  std::string dir;
  std::vector<char*> argv;
  int stdin_fd = -1;   // -1: close descriptor 0
  int stdout_fd = -1;  // -1: close descriptor 1
  int stderr_fd = -1;
};

void place(int from, int to) {
  if (from == to) {
    fcntl(to, F_SETFD, 0);
  } else {
    dup2(from, to);
  }
}

[[noreturn]] void exec_child(const ChildSetup& setup) {
  if (chdir(setup.dir.c_str()) != 0) _exit(127);
  place(setup.stderr_fd, 2);
  if (setup.stdin_fd >= 0)
    place(setup.stdin_fd, 0);
  else
    close(0);
  if (setup.stdout_fd >= 0)
    place(setup.stdout_fd, 1);
  else
    close(1);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGPIPE, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(setup.argv[0], setup.argv.data());
  _exit(127);
}

// One pipe that the parent reads, and how: a slow reader takes small pieces with a pause after
// each, so that the pipe fills up and the program meets partial writes.
struct Reader {
  int fd = -1;
  std::string* bytes = nullptr;
  bool slow = false;
};

// Reads both pipes until they reach their end or the deadline passes; false on the deadline.
bool drain(Reader (&readers)[2], Clock::time_point deadline) {
  char buffer[65536];
  while (readers[0].fd >= 0 || readers[1].fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{readers[0].fd, POLLIN, 0}, {readers[1].fd, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw_errno("poll");
    for (int i = 0; i < 2; ++i) {
      Reader& r = readers[i];
      if (r.fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(r.fd, buffer, r.slow ? 4096 : sizeof buffer);
      if (n > 0) {
        r.bytes->append(buffer, static_cast<std::size_t>(n));
        if (r.slow) usleep(200);
      } else if (n == 0 || errno != EINTR) {
        close_fd(r.fd);
      }
    }
  }
  return true;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw_errno("waitpid");
  }
  return status;
}

}  // namespace

RunResult run_program(const std::string& program, const RunOptions& options) {
  ChildSetup setup;
  setup.dir = options.working_dir.string();
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  for (std::string& arg : argv_text) setup.argv.push_back(arg.data());
  setup.argv.push_back(nullptr);

  Pipe out = prepare_stdout(options.stdout_kind);
  Pipe err = make_pipe();
  int null_in =
      options.stdin_kind == StdinKind::kNullDevice ? open_device("/dev/null", O_RDONLY) : -1;
  setup.stdin_fd = null_in;
  setup.stdout_fd = out.write;
  setup.stderr_fd = err.write;

  const pid_t pid = fork();
  if (pid < 0) throw_errno("fork");
  if (pid == 0) exec_child(setup);

  close_fd(out.write);
  close_fd(err.write);
  close_fd(null_in);

  RunResult result;
  Reader readers[2] = {
      {out.read, &result.stdout_bytes, options.stdout_kind == StdoutKind::kCaptureNonBlocking},
      {err.read, &result.stderr_bytes, false}};
  out.read = err.read = -1;  // the readers own them now
  const bool in_time = drain(readers, Clock::now() + options.timeout);
  if (!in_time) {
    result.timed_out = true;
    kill(pid, SIGKILL);
  }
  for (Reader& r : readers) close_fd(r.fd);
  const int status = wait_for(pid);
  result.exited = WIFEXITED(status);
  result.exit_status = result.exited ? WEXITSTATUS(status) : -1;
  result.term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

std::string describe(const RunResult& result) {
  std::string text;
  if (result.timed_out) text = "timed out and killed; ";
  if (result.exited) {
    text += "exited with status " + std::to_string(result.exit_status);
  } else {
    text += "ended by signal " + std::to_string(result.term_signal);
  }
  if (!result.stderr_bytes.empty()) text += "; standard error:\n" + result.stderr_bytes;
  return text;
}

}  // namespace satsweep::test
