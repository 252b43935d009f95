// Descriptor 2, not the process's standard handle: prepare_standard_descriptors may have put the
// null device under a descriptor that was closed, and the C runtime writes there.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>

#include "platform/terminal.h"

namespace satsweep::platform {
namespace {

HANDLE standard_error_handle() { return reinterpret_cast<HANDLE>(::_get_osfhandle(2)); }

}  // namespace

// A console answers GetConsoleMode; a file, a pipe and NUL (which _isatty takes for a terminal,
// being a character device) do not.
bool standard_error_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(standard_error_handle(), &mode) != 0;
}

// The visible window, which is never wider than the buffer the console wraps lines at.
std::size_t standard_error_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(standard_error_handle(), &info) == 0) return 0;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

void write_standard_error(std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = ::_write(2, bytes.data(),
                           static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), INT_MAX)));
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace satsweep::platform
