#include "driver/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "platform/signals.h"
#include "platform/text_mode.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

// Writes all of `bytes`, counting in `done` what was written; the errno value of the failure,
// or 0.
int write_all(int fd, const char* bytes, std::size_t count, std::size_t& done) {
  done = 0;
  while (done < count) {
    const std::ptrdiff_t n = platform::write_some(fd, bytes + done, count - done);
    if (n < 0) return errno;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

InputFile::InputFile(const char* name) : buffer_(limits::kInputPiece) {
  fd_ = platform::open_for_reading(name);
  if (fd_ < 0) error_ = errno;
  regular_ = fd_ >= 0 && platform::is_regular_file(fd_);
}

std::streamsize InputFile::showmanyc() {
  if (fd_ >= 0 && !regular_) return 0;
  if (traits_type::eq_int_type(underflow(), traits_type::eof())) return -1;
  return egptr() - gptr();
}

InputFile::~InputFile() {
  if (fd_ >= 0) platform::close_file(fd_);
}

// Where CR LF reads as a line feed, a piece that ends in a carriage return keeps it back until
// the next piece shows what follows; the end of the file lets it through.
InputFile::int_type InputFile::underflow() {
  while (fd_ >= 0) {
    const std::size_t held = held_cr_ ? 1 : 0;
    if (held != 0) buffer_[0] = '\r';
    const std::ptrdiff_t n = platform::read_some(fd_, buffer_.data() + held, buffer_.size() - held);
    std::size_t size = held + static_cast<std::size_t>(n > 0 ? n : 0);
    held_cr_ = false;
    if (n > 0 && platform::kInputDropsCrBeforeLf) {
      size = platform::drop_cr_before_lf(buffer_.data(), size);
      held_cr_ = buffer_[size - 1] == '\r';
      if (held_cr_) --size;
    }
    if (n <= 0) {
      if (n < 0) error_ = errno;  // a directory, an I/O error: the input ends here
      platform::close_file(fd_);
      fd_ = -1;
    }
    if (size > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + size);
      const std::size_t last = std::string_view(buffer_.data(), size).rfind('\n');
      last_line_feed_ = last == std::string_view::npos ? nullptr : buffer_.data() + last;
      return traits_type::to_int_type(buffer_[0]);
    }
  }
  return traits_type::eof();
}

ReportFile::ReportFile(const char* name, const char* input_name) {
  // Not emptied on opening: another run may be writing it, and only the lock says when it is done.
  fd_ = platform::open_for_writing(name);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  lock(name);
  if (platform::is_same_file(fd_, input_name)) {
    is_the_input_ = true;  // emptying it would lose every line
    platform::close_file(fd_);
    fd_ = -1;
    return;
  }
  regular_ = platform::is_regular_file(fd_);
  held_.reserve(limits::kReportBatchBytes);
  if (regular_) {
    if (const int error = platform::resize_file(fd_, 0); error != 0) fail(error);
  }
}

ReportFile::~ReportFile() {
  write_held();
  if (fd_ >= 0) platform::close_file(fd_);  // the lock goes with the descriptor
}

// An advisory lock: a second run in the same folder waits here until the first is done. A file
// system without locks leaves the run unlocked rather than stopped.
void ReportFile::lock(const char* name) {
  if (platform::try_lock_exclusive(fd_)) return;
  tell(name, "waiting for another run in this folder");
  platform::wait_lock_exclusive(fd_);
}

void ReportFile::fail(int error) {
  error_ = error;
  held_.clear();
  held_ends_.clear();
  // What a partial write left of an entry goes; failing that, the message still tells.
  if (regular_) platform::resize_file(fd_, committed_);
  platform::close_file(fd_);
  fd_ = -1;
}

std::size_t write_end(std::uint64_t offset, std::size_t from, std::size_t count,
                      const std::vector<std::size_t>& ends) {
  const auto room = static_cast<std::size_t>(kFilePageBytes - offset % kFilePageBytes);
  const auto reaching = std::lower_bound(ends.begin(), ends.end(), from + room);
  if (reaching == ends.end()) return count;
  if (*reaching == from + room || reaching == ends.begin() || *(reaching - 1) <= from) {
    return *reaching;  // it ends on the boundary, or it crosses it and goes alone
  }
  return *(reaching - 1);
}

// The entries handed over together wait for their writes together: an ending signal meanwhile
// ends the run once the last of them is whole. SIGKILL cannot wait, and the kernel stops a write
// for it at a page boundary of the file, so only an entry that crosses one crosses it, in a write
// of its own (write_end). A write that stops part way keeps every entry it finished.
bool ReportFile::write_entries(const char* bytes, std::size_t count,
                               const std::vector<std::size_t>& ends) {
  const platform::EntryWrite guard;
  for (std::size_t from = 0; from < count;) {
    const std::size_t to = write_end(committed_, from, count, ends);
    std::size_t done = 0;
    if (const int error = write_all(fd_, bytes + from, to - from, done); error != 0) {
      std::size_t whole = 0;
      for (std::size_t end : ends) {
        if (end <= from + done) whole = end;
      }
      committed_ += whole - from;
      fail(error);
      return false;
    }
    committed_ += to - from;
    from = to;
  }
  return true;
}

bool ReportFile::write_held() {
  if (fd_ < 0) return held_.empty();
  if (held_.empty()) return true;
  const bool written = write_entries(held_.data(), held_.size(), held_ends_);
  held_.clear();
  held_ends_.clear();
  return written;
}

// An entry is held until the flush that ends its row; one that would take the held ones past the
// bound sends them first, and one as large as the bound goes alone, never copied.
std::streamsize ReportFile::xsputn(const char_type* bytes, std::streamsize count) {
  if (fd_ < 0) return 0;
  const auto size = static_cast<std::size_t>(count);
  if (!held_.empty() && held_.size() + size > limits::kReportBatchBytes && !write_held()) return 0;
  if (size >= limits::kReportBatchBytes) {
    return write_entries(bytes, size, std::vector<std::size_t>{size}) ? count : 0;
  }
  held_.insert(held_.end(), bytes, bytes + size);
  held_ends_.push_back(held_.size());
  return count;
}

int ReportFile::sync() { return write_held() ? 0 : -1; }

ReportFile::int_type ReportFile::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char_type byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

void tell(const char* what, const char* reason) {
  std::string message = "satsweep: ";
  message.append(what).append(": ").append(reason).append(platform::kLineEnd);
  std::size_t done = 0;
  write_all(2, message.data(), message.size(), done);  // with no standard error, nobody to tell
}

}  // namespace satsweep
