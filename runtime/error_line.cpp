#include "runtime/error_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/file_io.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

constexpr std::size_t kLineSize = kErrorLine.size();
constexpr std::size_t kChunkLines = limits::kErrorLinesPerWrite;
constexpr std::size_t kChunkBytes = kChunkLines * kLineSize;

// The error line repeated, one line longer than a chunk so that a write may start inside a line.
const std::array<char, kChunkBytes + kLineSize>& pattern() {
  static const auto bytes = [] {
    std::array<char, kChunkBytes + kLineSize> b{};
    for (std::size_t i = 0; i < b.size(); i += kLineSize) {
      std::memcpy(b.data() + i, kErrorLine.data(), kLineSize);
    }
    return b;
  }();
  return bytes;
}

struct Output {
  int fd = 1;
  bool checked = false;  // whether `fd` was tested for being the null device
  bool discard = false;  // the null device, a failed stream or -1: count only
  std::uint64_t pending_bytes = 0;
  std::size_t phase = 0;  // bytes of the current line already written
  std::uint64_t total_lines = 0;
};

Output& output() {
  static Output out;
  return out;
}

// The count of this thread's live capture, if any.
thread_local std::uint64_t* captured_lines = nullptr;

void write_pending(Output& out) {
  while (out.pending_bytes > 0) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.pending_bytes, kChunkBytes));
    const std::ptrdiff_t w = platform::write_some(out.fd, pattern().data() + out.phase, n);
    if (w > 0) {
      out.pending_bytes -= static_cast<std::uint64_t>(w);
      out.phase = (out.phase + static_cast<std::size_t>(w)) % kLineSize;
      continue;
    }
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && platform::wait_writable(out.fd)) continue;
    out.discard = true;  // closed, broken or full: nothing more can reach it
    out.pending_bytes = 0;
  }
}

// Writing to the null device costs time and shows nothing, so there error lines are only counted.
bool discards(Output& out) {
  if (!out.checked) {
    out.checked = true;
    out.discard = out.discard || out.fd < 0 || platform::is_null_device(out.fd);
  }
  return out.discard;
}

}  // namespace

void write_error_lines(std::uint64_t count) {
  if (captured_lines != nullptr) {
    *captured_lines = count > UINT64_MAX - *captured_lines ? UINT64_MAX : *captured_lines + count;
    return;
  }
  Output& out = output();
  out.total_lines += count;
  if (discards(out)) return;
  out.pending_bytes += count * kLineSize;
  if (out.pending_bytes >= kChunkBytes) write_pending(out);
}

void flush_error_lines() {
  if (captured_lines != nullptr) return;
  Output& out = output();
  if (!out.discard) write_pending(out);
}

bool error_lines_reach_output() { return captured_lines == nullptr && !discards(output()); }

std::uint64_t error_lines_written() { return output().total_lines; }

void set_error_line_fd(int fd) {
  Output& out = output();
  flush_error_lines();
  out.fd = fd;
  out.checked = false;
  out.discard = false;
  out.phase = 0;
}

ErrorLineCapture::ErrorLineCapture() { captured_lines = &lines_; }

ErrorLineCapture::~ErrorLineCapture() { captured_lines = nullptr; }

}  // namespace satsweep
