// Files through the C runtime's descriptors, opened in binary mode: the program translates line
// ends itself (text_mode.h), so that every count of bytes it keeps is a count of bytes on disk.
// The runtime maps the system's errors onto errno: a full disk is ENOSPC, as on POSIX.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/file_io.h"

namespace satsweep::platform {
namespace {

// The report's lock covers one byte far beyond any report, not its content: a lock on Windows
// keeps every other process from reading the bytes it covers, and the report must stay readable
// while it grows.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool lock(int fd, DWORD flags) {
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  return ::LockFileEx(handle_of(fd), flags | LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where) != 0;
}

unsigned int clamp_count(std::size_t count) {
  return static_cast<unsigned int>(std::min<std::size_t>(count, INT_MAX));
}

}  // namespace

int open_for_reading(const char* name) {
  return ::_open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int open_for_writing(const char* name) {
  return ::_open(name, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

std::ptrdiff_t read_some(int fd, char* bytes, std::size_t count) {
  return ::_read(fd, bytes, clamp_count(count));
}

std::ptrdiff_t write_some(int fd, const char* bytes, std::size_t count) {
  const int n = ::_write(fd, bytes, clamp_count(count));
  if (n == 0 && count > 0) {
    errno = ENOSPC;  // WriteFile took nothing and said nothing: a full disk does that
    return -1;
  }
  return n;
}

void close_file(int fd) { ::_close(fd); }

// A file is its volume's serial number and its index on the volume.
bool is_same_file(int fd, const char* name) {
  const HANDLE named =
      ::CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool both = ::GetFileInformationByHandle(handle_of(fd), &a) != 0 &&
                    ::GetFileInformationByHandle(named, &b) != 0;
  ::CloseHandle(named);
  return both && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool is_regular_file(int fd) {
  struct _stat64 st {};
  return ::_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

int resize_file(int fd, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(LLONG_MAX)) return EFBIG;
  return ::_chsize_s(fd, static_cast<long long>(size));
}

bool try_lock_exclusive(int fd) {
  return lock(fd, LOCKFILE_FAIL_IMMEDIATELY) || ::GetLastError() != ERROR_LOCK_VIOLATION;
}

void wait_lock_exclusive(int fd) { lock(fd, 0); }

// The null device cannot be told apart from other character devices by its handle alone, and
// one of those may be meant to show the error lines, so none is taken for it.
bool is_null_device(int) { return false; }

// Pipes and files here block until a write is done; nothing would come of waiting.
bool wait_writable(int) { return false; }

void prepare_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::_get_osfhandle(fd) < 0) {
      const int null_device = ::_open("NUL", _O_RDWR | _O_BINARY);
      if (null_device >= 0 && null_device != fd) {
        ::_dup2(null_device, fd);
        ::_close(null_device);
      }
    }
    ::_setmode(fd, _O_BINARY);
  }
}

}  // namespace satsweep::platform
