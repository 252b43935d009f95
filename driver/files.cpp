#include "driver/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace satsweep {
namespace {

constexpr std::size_t kInputPiece = std::size_t{1} << 16;

// The signals that end a run from outside and can be caught.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t writing_entry = 0;  // an entry is being written
volatile std::sig_atomic_t deferred_signal = 0;

// The kernel copies a write into a file page by page and stops between two pages for a signal
// that ends the process, which would leave part of an entry on disk. So while an entry is being
// written an ending signal only marks itself; it takes its default action once the write is done.
void on_ending_signal(int signal) {
  if (writing_entry != 0) {
    deferred_signal = signal;
    return;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Keeps ending signals off while it lives, then delivers one that came meanwhile.
class EntryWrite {
 public:
  EntryWrite() { writing_entry = 1; }
  ~EntryWrite() {
    writing_entry = 0;
    if (deferred_signal != 0) {
      std::signal(deferred_signal, SIG_DFL);
      std::raise(deferred_signal);
    }
  }
  EntryWrite(const EntryWrite&) = delete;
  EntryWrite& operator=(const EntryWrite&) = delete;
};

}  // namespace

void defer_ending_signals_during_entries() {
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    // A signal that the run was started with ignored (nohup) stays ignored.
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction deferring {};
    deferring.sa_handler = on_ending_signal;
    deferring.sa_flags = SA_RESTART;
    sigemptyset(&deferring.sa_mask);
    sigaction(signal, &deferring, nullptr);
  }
}

InputFile::InputFile(const char* name) : buffer_(kInputPiece) {
  fd_ = open(name, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) error_ = errno;
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

InputFile::int_type InputFile::underflow() {
  if (fd_ < 0) return traits_type::eof();
  for (;;) {
    const ssize_t n = read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;  // a directory, an I/O error: the input ends here
    close(fd_);
    fd_ = -1;
    return traits_type::eof();
  }
}

ReportFile::ReportFile(const char* name) {
  // Not emptied on opening: another run may be writing it, and only the lock says when it is done.
  fd_ = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  lock(name);
  struct stat st {};
  regular_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  if (regular_ && ftruncate(fd_, 0) != 0) fail(errno);
}

ReportFile::~ReportFile() {
  if (fd_ >= 0) close(fd_);  // the lock goes with the descriptor
}

// An advisory lock: a second run in the same folder waits here until the first is done. A file
// system without locks leaves the run unlocked rather than stopped.
void ReportFile::lock(const char* name) {
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
  tell(name, "waiting for another run in this folder");
  while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void ReportFile::fail(int error) {
  error_ = error;
  if (regular_) {
    // What a partial write left of an entry goes; failing that, the message still tells.
    if (ftruncate(fd_, static_cast<off_t>(committed_)) != 0) {
    }
  }
  close(fd_);
  fd_ = -1;
}

std::streamsize ReportFile::xsputn(const char_type* bytes, std::streamsize count) {
  if (fd_ < 0) return 0;
  const EntryWrite guard;
  std::streamsize done = 0;
  while (done < count) {
    const ssize_t n = write(fd_, bytes + done, static_cast<std::size_t>(count - done));
    if (n > 0) {
      done += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      fail(n < 0 ? errno : EIO);
      return 0;
    }
  }
  committed_ += static_cast<std::uint64_t>(count);
  return count;
}

ReportFile::int_type ReportFile::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char_type byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

void tell(const char* what, const char* reason) {
  std::string message = "satsweep: ";
  message.append(what).append(": ").append(reason).push_back('\n');
  std::size_t done = 0;
  while (done < message.size()) {
    const ssize_t n = write(2, message.data() + done, message.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // no standard error to tell
    }
  }
}

}  // namespace satsweep
