// Runs the built program once in a scratch directory, the way the end-to-end tests need it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace satsweep::test {

struct BatchRun {
  RunResult process;
  std::optional<std::string> report;  // "result.txt" as a regular file, when there is one
};

// Runs the program with `dir` as its working directory and reads the report it left.
BatchRun run_batch_in(const ScratchDir& dir, StdoutKind stdout_kind = StdoutKind::kCapture,
                      StdinKind stdin_kind = StdinKind::kNullDevice,
                      std::vector<std::string> args = {});

// `count` copies of the error line, spelled out byte by byte: "Ошибка !\n" in Windows-1251.
std::string error_lines(std::size_t count);

}  // namespace satsweep::test
