// Counts the error lines that the engine queues while an object of this type lives. Error lines
// are only counted, never written, so a test's own standard output stays clean.
#pragma once

#include <cstdint>

#include "runtime/error_line.h"

namespace satsweep::test {

class ErrorLineCount {
 public:
  ErrorLineCount() : start_((set_error_line_fd(-1), error_lines_written())) {}

  std::uint64_t lines() const { return error_lines_written() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace satsweep::test
