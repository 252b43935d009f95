#include "tests/batch_run.h"

#include <utility>

namespace satsweep::test {

BatchRun run_batch_in(const ScratchDir& dir, StdoutKind stdout_kind, StdinKind stdin_kind,
                      std::vector<std::string> args) {
  RunOptions options;
  options.working_dir = dir.path();
  options.args = std::move(args);
  options.stdout_kind = stdout_kind;
  options.stdin_kind = stdin_kind;
  BatchRun run;
  run.process = run_program(SATSWEEP_BINARY, options);
  run.report = dir.read_file("result.txt");
  return run;
}

std::string error_lines(std::size_t count) {
  static constexpr char kBytes[] = {'\xCE', '\xF8', '\xE8', '\xE1', '\xEA',
                                    '\xE0', '\x20', '\x21', '\x0A'};
  std::string lines;
  for (std::size_t i = 0; i < count; ++i) lines.append(kBytes, sizeof kBytes);
  return lines;
}

}  // namespace satsweep::test
