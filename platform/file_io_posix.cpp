/*
 * Thin wrappers over POSIX descriptor calls that keep no state of their own: a failure is told by
 * the return value, with the reason in errno where one is given. Reading, writing and the blocking
 * lock start over when a signal interrupts them. Transfers may be partial, so finishing a buffer
 * can take several calls.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"

namespace satsweep::platform {

int open_for_reading(const char* name) { return ::open(name, O_RDONLY | O_CLOEXEC); }

int open_for_writing(const char* name) {
  // Without O_TRUNC existing bytes stay; the umask trims the mode, so 022 gives a new file 0644.
  return ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

std::ptrdiff_t read_some(int fd, char* bytes, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd, bytes, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::ptrdiff_t write_some(int fd, const char* bytes, std::size_t count) {
  for (;;) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n > 0) return n;
    if (n == 0) {
      errno = EIO;  // a write that takes nothing of a non-empty buffer never will
      return -1;
    }
    if (errno != EINTR) return -1;
  }
}

void close_file(int fd) { ::close(fd); }

bool is_same_file(int fd, const char* name) {
  struct stat open_file {};
  struct stat named {};
  // Inode numbers are unique only within one device, so both must match.
  return ::fstat(fd, &open_file) == 0 && ::stat(name, &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool is_regular_file(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int resize_file(int fd, std::uint64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

bool try_lock_exclusive(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

void wait_lock_exclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

bool is_null_device(int fd) {
  struct stat target {};
  struct stat null_dev {};
  if (::fstat(fd, &target) != 0) return false;
  if (::stat("/dev/null", &null_dev) != 0) return false;
  // st_rdev is the device a node stands for, so another node for the same device matches too.
  return S_ISCHR(target.st_mode) && target.st_rdev == null_dev.st_rdev;
}

bool wait_writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  // poll also wakes for an error or a hang-up, such as a pipe whose reader is gone, so waking
  // alone does not mean there is room.
  return ::poll(&p, 1, -1) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

void prepare_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is `fd` itself, since the lower ones are open by now.
      const int opened = ::open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) ::close(opened);
    }
  }
}

}  // namespace satsweep::platform
