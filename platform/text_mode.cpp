/*
 * Compacts a buffer in place, the write position never passing the read position.
 */
#include "platform/text_mode.h"

#include <cstring>

namespace satsweep::platform {

std::size_t drop_cr_before_lf(char* bytes, std::size_t count) {
  char* const end = bytes + count;
  char* cr = static_cast<char*>(std::memchr(bytes, '\r', count));
  if (cr == nullptr) return count;
  char* out = cr;
  for (const char* in = cr; in < end; ++in) {
    // CR CR LF becomes CR LF; the bounds test keeps in[1] inside the buffer.
    if (*in == '\r' && in + 1 < end && in[1] == '\n') continue;
    *out++ = *in;
  }
  return static_cast<std::size_t>(out - bytes);
}

}  // namespace satsweep::platform
