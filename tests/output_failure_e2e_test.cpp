// A report that cannot be created: every line is still read and decided, standard error names
// the file and the reason, and the exit status is 1. (Failing standard outputs are in
// robustness/stdout_fault_test.cpp.)

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/batch_run.h"

namespace satsweep {
namespace {

using test::error_lines;

// The error lines of "(a+b" still reach standard output.
TEST(ReportNotOpenedTest, RunGoesOnWithoutReport) {
  const test::ScratchDir dir;
  dir.write_file("input_date.txt", "a*!b\n(a+b\na*!a\n");
  std::filesystem::create_directory(dir.path() / "result.txt");
  const test::BatchRun run = test::run_batch_in(dir);
  EXPECT_TRUE(run.process.exited_with(1)) << test::describe(run.process);
  EXPECT_EQ(run.process.stdout_bytes, error_lines(2));
  EXPECT_EQ(run.process.stderr_bytes, test::message("result.txt", "Is a directory"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "result.txt"));
}

TEST(ReportNotOpenedTest, SaysSoOnceForWellFormedLines) {
  const test::ScratchDir dir;
  dir.write_file("input_date.txt", "a*!b\na*!a\n");
  std::filesystem::create_directory(dir.path() / "result.txt");
  const test::BatchRun run = test::run_batch_in(dir);
  EXPECT_TRUE(run.process.exited_with(1)) << test::describe(run.process);
  EXPECT_EQ(run.process.stdout_bytes, "");
  EXPECT_EQ(run.process.stderr_bytes, test::message("result.txt", "Is a directory"));
}

}  // namespace
}  // namespace satsweep
