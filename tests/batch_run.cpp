/*
 * Fills in RunOptions for two kinds of test run, both in a scratch directory, and passes them to
 * run_satsweep; the batch run then also picks up the report.
 */
#include "tests/batch_run.h"

#include <utility>

namespace satsweep::test {

const std::string& satsweep_binary() {
  static const std::string path = SATSWEEP_BINARY;
  return path;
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
  // Read only after run_satsweep has returned, so that it is the report this run left.
  run.report = dir.read_file("result.txt");
  return run;
}

RunResult run_with_stdout_file(const ScratchDir& dir, const std::filesystem::path& stdout_file) {
  RunOptions options;
  options.working_dir = dir.path();
  options.stdout_kind = StdoutKind::kFile;
  options.stdout_file = stdout_file;
  return run_satsweep(options);
}

}  // namespace satsweep::test
