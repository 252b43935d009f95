#include "tests/support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

namespace satsweep::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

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

// Resets the variable to -1, so a second call does nothing and the read loops can take -1 as
// finished.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The descriptors that become the child's standard output: `write` is what the child gets (-1
// for none), `read` what the parent reads (-1 when nothing is captured).
Pipe prepare_stdout(const RunOptions& options) {
  Pipe out{};
  switch (options.stdout_kind) {
    case StdoutKind::kFile: {
      const std::string name = options.stdout_file.string();
      // Opened in the parent, so a relative name counts from the parent's directory and the
      // parent's rights apply even when the child becomes another user.
      out.write = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (out.write < 0) throw_errno("open " + name);
      break;
    }
    case StdoutKind::kDescriptor:
      // A duplicate numbered 3 or higher: start_child can close it without touching the caller's
      // descriptor, and placing the child's standard streams does not overwrite it.
      out.write = fcntl(options.stdout_fd, F_DUPFD_CLOEXEC, 3);
      if (out.write < 0) throw_errno("dup");
      break;
    case StdoutKind::kCapture:
    case StdoutKind::kPipeClosedLater:
      out = make_pipe();
      break;
    case StdoutKind::kCaptureNonBlocking:
      out = make_pipe();
      // The flag belongs to the open pipe end, so the copy that dup2 makes in the child is
      // non-blocking too. The parent's read end is a separate one and still blocks.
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

// A pseudo-terminal: `read` its primary side, `write` the secondary that the child gets. Raw, so
// that no line end is translated, and as wide as `columns` says (0: it tells no width).
Pipe open_terminal(unsigned short columns) {
  Pipe terminal{};
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  terminal.read = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal.read < 0) throw_errno("posix_openpt");
  fcntl(terminal.read, F_SETFD, FD_CLOEXEC);
  const char* name = grantpt(terminal.read) == 0 && unlockpt(terminal.read) == 0
                         ? ptsname(terminal.read)
                         : nullptr;
  if (name != nullptr) terminal.write = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal.write < 0) {
    // close may change errno, which throw_errno reads, so the cause of the failure is carried
    // across it.
    const int error = errno;
    close_fd(terminal.read);
    errno = error;
    throw_errno("open the secondary side of a pseudo-terminal");
  }
  // Mode and width are set before the fork, so they already hold when the program first asks or
  // writes.
  termios mode{};
  tcgetattr(terminal.write, &mode);
  cfmakeraw(&mode);
  tcsetattr(terminal.write, TCSANOW, &mode);
  winsize size{};
  size.ws_col = columns;
  ioctl(terminal.write, TIOCSWINSZ, &size);
  return terminal;
}

Pipe prepare_stderr(const RunOptions& options) {
  return options.stderr_kind == StderrKind::kTerminal ? open_terminal(options.terminal_columns)
                                                      : make_pipe();
}

// What the child needs, prepared before fork so that the child only calls async-signal-safe
// functions between fork and exec.
struct ChildSetup {
  std::string dir;
  std::vector<char*> argv;
  int stdin_fd = -1;   // -1: close descriptor 0
  int stdout_fd = -1;  // -1: close descriptor 1
  int stderr_fd = -1;
  rlim_t file_size_limit = 0;      // 0: none
  rlim_t address_space_limit = 0;  // 0: none
  rlim_t thread_limit = 0;         // 0: none
  bool set_cpus = false;
  cpu_set_t cpus;
  bool drop_to_nobody = false;
  std::vector<int> ignored_signals;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Sets the soft and the hard limit together, so that a program without privileges cannot raise it
// again. A value of 0 leaves the inherited limit and counts as success.
bool set_limit(int resource, rlim_t value) {
  if (value == 0) return true;
  const rlimit limit{value, value};
  return setrlimit(resource, &limit) == 0;
}

void place(int from, int to) {
  // dup2 onto the same number changes nothing and would leave close-on-exec set, so exec would
  // close the stream; the flag is cleared directly instead.
  if (from == to) {
    fcntl(to, F_SETFD, 0);
  } else {
    dup2(from, to);
  }
}

[[noreturn]] void exec_child(const ChildSetup& setup) {
  if (!set_limit(RLIMIT_FSIZE, setup.file_size_limit) ||
      !set_limit(RLIMIT_AS, setup.address_space_limit) ||
      !set_limit(RLIMIT_NPROC, setup.thread_limit)) {
    _exit(127);
  }
  // A program ended by SIGQUIT or SIGXCPU leaves no core file behind in its scratch folder.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (setup.set_cpus && sched_setaffinity(0, sizeof setup.cpus, &setup.cpus) != 0) _exit(127);
  if (setup.drop_to_nobody &&
      (setgroups(0, nullptr) != 0 || setgid(setup.gid) != 0 || setuid(setup.uid) != 0)) {
    _exit(127);
  }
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
  sigaction(SIGXFSZ, &default_action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : setup.ignored_signals) sigaction(signal, &ignore, nullptr);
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
  // Checked after a piece is appended, so more may be kept: with 1048575 bytes held and a limit of
  // 1048576, a read of 65536 leaves 1114111.
  std::size_t limit = std::string::npos;  // closed once this many bytes came
};

// Reads both pipes until they reach their end or the deadline passes; false on the deadline.
bool drain(Reader (&readers)[2], Clock::time_point deadline) {
  char buffer[65536];
  while (readers[0].fd >= 0 || readers[1].fd >= 0) {
    // Computed anew each round, so interrupted polls do not extend the deadline. The cast drops
    // fractions: 0.9 ms left becomes 0 and counts as passed.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // poll skips negative descriptors and reports no events for them, so a finished reader can
    // stay in the array.
    pollfd fds[2] = {{readers[0].fd, POLLIN, 0}, {readers[1].fd, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw_errno("poll");
    for (int i = 0; i < 2; ++i) {
      Reader& r = readers[i];
      // Any event leads to a read, not just POLLIN, since a closed write end may be reported as
      // POLLHUP alone.
      if (r.fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(r.fd, buffer, r.slow ? 4096 : sizeof buffer);
      if (n > 0) {
        r.bytes->append(buffer, static_cast<std::size_t>(n));
        // 4096 bytes per 200 microseconds caps the reader at about 20 MB a second.
        if (r.slow) usleep(200);
        if (r.bytes->size() >= r.limit) close_fd(r.fd);
      } else if (n == 0 || errno != EINTR) {
        // Reached at the end of a pipe, and on errors other than EINTR. On Linux a pseudo-terminal
        // whose secondary side is closed fails with EIO, so that is its normal end.
        close_fd(r.fd);
      }
    }
  }
  return true;
}

// Waits for the child and fills in how it ended and what it used.
void wait_for(pid_t pid, Clock::time_point start, RunResult& result) {
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw_errno("wait4");
  }
  result.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.exited = WIFEXITED(status);
  result.exit_status = result.exited ? WEXITSTATUS(status) : -1;
  result.term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.peak_rss_kib = usage.ru_maxrss;
}

// The user "nobody", looked up before fork since the child may call async-signal-safe
// functions only.
void find_nobody(ChildSetup& setup) {
  setup.drop_to_nobody = geteuid() == 0;
  if (!setup.drop_to_nobody) return;
  const passwd* nobody = getpwnam("nobody");
  setup.uid = nobody != nullptr ? nobody->pw_uid : 65534;
  setup.gid = nobody != nullptr ? nobody->pw_gid : 65534;
}

// A copy of `program` in a folder that every user may enter, made once per program and removed
// when the tests end. The build tree may lie under a folder that only its owner can enter (root's
// home, anything made by mktemp -d), where "nobody" could not reach the program to start it.
class ReachableCopies {
  static constexpr std::filesystem::perms kOpenToAll =
      std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
      std::filesystem::perms::others_exec;

 public:
  ~ReachableCopies() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  const std::string& of(const std::string& program) {
    const auto known = copies_.find(program);
    if (known != copies_.end()) return known->second;
    namespace fs = std::filesystem;
    if (dir_.empty()) dir_ = make_open_dir();
    const fs::path copy = dir_ / std::to_string(copies_.size()) / fs::path(program).filename();
    fs::create_directory(copy.parent_path());
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy.parent_path(), kOpenToAll);
    fs::permissions(copy, kOpenToAll);
    return copies_.emplace(program, copy.string()).first->second;
  }

 private:
  static std::filesystem::path make_open_dir() {
    std::string name =
        (std::filesystem::temp_directory_path() / "satsweep-program-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) throw_errno("mkdtemp " + name);
    std::filesystem::permissions(name, kOpenToAll);
    return name;
  }

  std::filesystem::path dir_;
  std::map<std::string, std::string> copies_;
};

const std::string& reachable_copy(const std::string& program) {
  static ReachableCopies copies;
  return copies.of(program);
}

// Forks and executes the program with `out.write` as its standard output and `err_write` as its
// standard error, both closed here afterwards.
pid_t start_child(const std::string& program, const RunOptions& options, Pipe& out,
                  int& err_write) {
  ChildSetup setup;
  setup.dir = options.working_dir.string();
  if (options.unprivileged || options.thread_limit != 0) find_nobody(setup);
  // Far above the users of any system, and one per test process.
  if (options.thread_limit != 0) setup.uid = static_cast<uid_t>(0x40000000 + getpid());
  std::vector<std::string> argv_text{setup.drop_to_nobody ? reachable_copy(program) : program};
  argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
  for (std::string& arg : argv_text) setup.argv.push_back(arg.data());
  setup.argv.push_back(nullptr);
  setup.file_size_limit = options.file_size_limit;
  setup.address_space_limit = options.address_space_limit;
  setup.thread_limit = options.thread_limit;
  setup.ignored_signals = options.ignored_signals;
  setup.set_cpus = !options.cpus.empty();
  CPU_ZERO(&setup.cpus);
  for (int cpu : options.cpus) CPU_SET(cpu, &setup.cpus);

  int null_in =
      options.stdin_kind == StdinKind::kNullDevice ? open_device("/dev/null", O_RDONLY) : -1;
  setup.stdin_fd = null_in;
  setup.stdout_fd = out.write;
  setup.stderr_fd = err_write;

  const pid_t pid = fork();
  if (pid < 0) throw_errno("fork");
  if (pid == 0) exec_child(setup);

  close_fd(out.write);
  close_fd(err_write);
  close_fd(null_in);
  return pid;
}

// Counts overlapping matches, as the search resumes one byte after each hit: "aa" occurs twice in
// "aaa".
std::size_t occurrences(const std::string& bytes, std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

RunResult run_program(const std::string& program, const RunOptions& options) {
  const Clock::time_point start = Clock::now();
  Pipe out = prepare_stdout(options);
  Pipe err = prepare_stderr(options);
  const pid_t pid = start_child(program, options, out, err.write);

  RunResult result;
  Reader readers[2] = {
      {out.read, &result.stdout_bytes, options.stdout_kind == StdoutKind::kCaptureNonBlocking,
       options.stdout_kind == StdoutKind::kPipeClosedLater ? kMegabyte : std::string::npos},
      {err.read, &result.stderr_bytes, false}};
  out.read = err.read = -1;  // the readers own them now
  // The timeout runs from here, after the fork, whereas wall_seconds also includes opening the
  // descriptors.
  const bool in_time = drain(readers, Clock::now() + options.timeout);
  if (!in_time) {
    result.timed_out = true;
    // The child is not yet reaped, so its pid cannot have passed to another process. Output read
    // so far stays in the result.
    kill(pid, SIGKILL);
  }
  for (Reader& r : readers) close_fd(r.fd);
  wait_for(pid, start, result);
  return result;
}

StartedProgram::StartedProgram(const std::string& program, const RunOptions& options)
    : start_(Clock::now()) {
  // Nothing here would read such a pipe, and the program would block once it was full.
  if (options.stdout_kind == StdoutKind::kCapture ||
      options.stdout_kind == StdoutKind::kCaptureNonBlocking ||
      options.stdout_kind == StdoutKind::kPipeClosedLater) {
    throw std::invalid_argument("a started program's standard output is not captured");
  }
  Pipe out = prepare_stdout(options);
  Pipe err = prepare_stderr(options);
  stderr_fd_ = err.read;
  pid_ = start_child(program, options, out, err.write);
  close_fd(out.read);
}

// finish sets pid_ to -1, so the kill is for a program still unreaped; waiting afterwards leaves
// no zombie.
StartedProgram::~StartedProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    RunResult ignored;
    wait_for(pid_, start_, ignored);
  }
  close_fd(stderr_fd_);
}

// Counts over everything read since the start, not since the last call: after waiting for one
// "ready", waiting for the next takes `times` 2. The count is repeated after each read, so text
// that arrives just before the end is still found.
bool StartedProgram::wait_for_stderr(std::string_view text, std::size_t times) {
  const Clock::time_point give_up = Clock::now() + std::chrono::minutes(1);
  char buffer[4096];
  while (occurrences(stderr_bytes_, text) < times) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
    if (stderr_fd_ < 0 || left.count() <= 0) return false;
    pollfd p{stderr_fd_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the remaining time decides.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(stderr_fd_, buffer, sizeof buffer);
    if (n > 0) {
      stderr_bytes_.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      close_fd(stderr_fd_);
    }
  }
  return true;
}

// Reads before waiting, since a program blocked on a full pipe would never end.
// RunOptions::timeout does not apply here. Call it at most once: wait4 takes pid -1 as any child.
RunResult StartedProgram::finish() {
  char buffer[4096];
  while (stderr_fd_ >= 0) {
    const ssize_t n = read(stderr_fd_, buffer, sizeof buffer);
    if (n > 0) {
      stderr_bytes_.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      close_fd(stderr_fd_);
    }
  }
  RunResult result;
  wait_for(pid_, start_, result);
  pid_ = -1;
  // Includes what wait_for_stderr read earlier.
  result.stderr_bytes = stderr_bytes_;
  return result;
}

// Goes by ascending number through the affinity mask: if CPUs 2, 3 and 6 are allowed, a count of 2
// gives 2 and 3. The result is empty when the mask cannot be read.
std::vector<int> first_cpus(std::size_t count) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < count; ++cpu) {
    if (CPU_ISSET(cpu, &mask)) cpus.push_back(cpu);
  }
  return cpus;
}

// first_cpus stops at `count`, so the number found is the full total exactly when it falls short,
// as in "needs 4 CPUs, this machine has 2".
std::string cpus_missing(std::size_t count) {
  const std::size_t have = first_cpus(count).size();
  if (have >= count) return "";
  return "needs " + std::to_string(count) + " CPUs, this machine has " + std::to_string(have);
}

// A run killed at its deadline reads "timed out and killed; ended by signal 9".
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
