/*
 * Starts the built program in a scratch directory and hands back what it left there, with line
 * ends converted on the way in and on the way out. Input text passes through input_text before it
 * is written, while the captured streams and the report of run_batch_in pass through output_lines,
 * so tests compare plain line feeds on either platform. Both helpers that run the program go
 * through run_satsweep, which is built in one of two forms, with a launcher or without.
 */
#include "tests/support/batch_run.h"

#include <cstdlib>
#include <utility>

namespace satsweep::test {

namespace {

#ifdef SATSWEEP_TARGET_WINDOWS
constexpr bool kWindowsText = true;
#else
constexpr bool kWindowsText = false;
#endif

}  // namespace

const std::string& satsweep_binary() {
  static const std::string path = SATSWEEP_BINARY;
  return path;
}

#ifdef SATSWEEP_LAUNCHER
// The launcher's own settings reach it through the environment this process hands on.
RunResult run_satsweep(const RunOptions& options) {
  // The initialiser of a function-local static runs on the first call only, and before that call
  // starts its process.
  static const bool environment_set = [] {
    ::setenv("WINEPREFIX", SATSWEEP_WINE_PREFIX, 1);
    ::setenv("WINEDEBUG", "-all", 1);
    return true;
  }();
  (void)environment_set;
  RunOptions launched = options;
  // The program goes ahead of the caller's own arguments: {x} becomes {program, x}.
  launched.args.insert(launched.args.begin(), satsweep_binary());
  return run_program(SATSWEEP_LAUNCHER, launched);
}
#else
RunResult run_satsweep(const RunOptions& options) {
  return run_program(satsweep_binary(), options);
}
#endif

std::string input_text(std::string_view lines) {
  if (!kWindowsText) return std::string(lines);
  std::string text;
  for (const char c : lines) {
    if (c == '\n') text.push_back('\r');
    text.push_back(c);
  }
  return text;
}

std::string output_lines(std::string_view bytes) {
  if (!kWindowsText) return std::string(bytes);
  std::string lines;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a full pair is shortened. A carriage return before another character, or as the last
    // byte, is kept and so shows up in a comparison.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) lines += "<LF without CR>";
    lines.push_back(bytes[i]);
  }
  return lines;
}

void write_input(const ScratchDir& dir, std::string_view lines) {
  dir.write_file("input_date.txt", input_text(lines));
}

std::string read_output(const ScratchDir& dir, const std::string& name) {
  return output_lines(dir.read_file(name).value_or(""));
}

BatchRun run_batch_in(const ScratchDir& dir, StdoutKind stdout_kind, StdinKind stdin_kind,
                      std::vector<std::string> args) {
  RunOptions options;
  options.working_dir = dir.path();
  options.args = std::move(args);
  options.stdout_kind = stdout_kind;
  options.stdin_kind = stdin_kind;
  BatchRun run;
  run.process = run_satsweep(options);
  run.process.stdout_bytes = output_lines(run.process.stdout_bytes);
  run.process.stderr_bytes = output_lines(run.process.stderr_bytes);
  run.report = dir.read_file("result.txt");
  // A report that does not exist stays nullopt, distinct from an empty one.
  if (run.report) run.report = output_lines(*run.report);
  return run;
}

// Nothing here passes through output_lines, unlike in run_batch_in: the file and the result hold
// the bytes as written.
RunResult run_with_stdout_file(const ScratchDir& dir, const std::filesystem::path& stdout_file) {
  RunOptions options;
  options.working_dir = dir.path();
  options.stdout_kind = StdoutKind::kFile;
  options.stdout_file = stdout_file;
  return run_satsweep(options);
}

}  // namespace satsweep::test
