/*
 * Queries and writes descriptor 2 through direct system calls, with no stdio buffer between.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"

namespace satsweep::platform {

bool standard_error_is_terminal() { return ::isatty(2) == 1; }

std::size_t standard_error_columns() {
  winsize size{};
  if (::ioctl(2, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void write_standard_error(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(2, bytes.data(), bytes.size());
    // A signal came before any byte was written, so try again; other failures drop the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace satsweep::platform
