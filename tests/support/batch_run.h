// Runs the built program, the way the end-to-end and robustness tests need it. Which program, and
// whether it is a Windows build run under a launcher, is compiled into the library that a test
// links (tests/CMakeLists.txt), not chosen by the test.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// Runs the built program with `options` (its working directory included). A Windows build runs
// under its launcher (Wine).
RunResult run_satsweep(const RunOptions& options);

// The program reads and writes text. Built for Windows, its line ends are CR LF; the tests write
// their lines with line feeds, and these turn them into what the program reads and what it wrote
// back into lines again. Elsewhere both leave the bytes as they are.
//
// `lines` with every line feed a CR LF on Windows.
std::string input_text(std::string_view lines);
// `bytes` with every CR LF a line feed on Windows; a line feed without its carriage return there
// becomes "<LF without CR>" and a line feed, so that no comparison passes over it.
std::string output_lines(std::string_view bytes);
// Writes "input_date.txt" in `dir` as input_text(lines).
void write_input(const ScratchDir& dir, std::string_view lines);
// output_lines() of the file `name` in `dir`, or "" when there is none.
std::string read_output(const ScratchDir& dir, const std::string& name);

// Runs the program with `dir` as its working directory and reads the report it left. The report,
// standard output and standard error are output_lines() of what the program wrote.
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
