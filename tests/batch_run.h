// Runs the built program, the way the end-to-end and robustness tests need it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/error_lines.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace satsweep::test {

struct BatchRun {
  RunResult process;
  std::optional<std::string> report;  // "result.txt" as a regular file, when there is one
};

// The built program's path.
const std::string& satsweep_binary();

// Runs the built program with `options` (its working directory included).
inline RunResult run_satsweep(const RunOptions& options) {
  return run_program(satsweep_binary(), options);
}

// Runs the program with `dir` as its working directory and reads the report it left.
BatchRun run_batch_in(const ScratchDir& dir, StdoutKind stdout_kind = StdoutKind::kCapture,
                      StdinKind stdin_kind = StdinKind::kNullDevice,
                      std::vector<std::string> args = {});

// Runs the program in `dir` with standard output into the file `stdout_file`.
RunResult run_with_stdout_file(const ScratchDir& dir, const std::filesystem::path& stdout_file);

// The message the program writes on standard error: "satsweep: <what>: <reason>\n".
inline std::string message(const std::string& what, const std::string& reason) {
  return "satsweep: " + what + ": " + reason + "\n";
}

}  // namespace satsweep::test
