// A report that cannot be created, or that is the input under another name: every line is still
// read and decided, standard error names the file and the reason, and the exit status is 1.
// (Failing standard outputs are in robustness/stdout_fault_test.cpp.)

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/batch_run.h"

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

// The report and the input are one file through a link: emptying the report would lose the
// input, so both stay as they are.
enum class Link { kReportSymlink, kReportHardLink, kInputSymlink };

class ReportIsTheInputTest : public ::testing::TestWithParam<Link> {};

TEST_P(ReportIsTheInputTest, LeavesBothUntouched) {
  const test::ScratchDir dir;
  const std::string lines = "a*!b\n(a+b\n";
  const std::filesystem::path input = dir.path() / "input_date.txt";
  const std::filesystem::path report = dir.path() / "result.txt";
  switch (GetParam()) {
    case Link::kReportSymlink:
      dir.write_file("input_date.txt", lines);
      std::filesystem::create_symlink("input_date.txt", report);
      break;
    case Link::kReportHardLink:
      dir.write_file("input_date.txt", lines);
      std::filesystem::create_hard_link(input, report);
      break;
    case Link::kInputSymlink:
      dir.write_file("result.txt", lines);
      std::filesystem::create_symlink("result.txt", input);
      break;
  }
  const test::BatchRun run = test::run_batch_in(dir);
  EXPECT_TRUE(run.process.exited_with(1)) << test::describe(run.process);
  EXPECT_EQ(run.process.stderr_bytes, test::message("result.txt", "is the input file"));
  EXPECT_EQ(run.process.stdout_bytes, error_lines(2));
  EXPECT_EQ(dir.read_file("input_date.txt"), lines);
  EXPECT_EQ(dir.read_file("result.txt"), lines);
}

std::string link_name(const ::testing::TestParamInfo<Link>& info) {
  switch (info.param) {
    case Link::kReportSymlink:
      return "ReportSymlink";
    case Link::kReportHardLink:
      return "ReportHardLink";
    case Link::kInputSymlink:
      break;
  }
  return "InputSymlink";
}

INSTANTIATE_TEST_SUITE_P(Links, ReportIsTheInputTest,
                         ::testing::Values(Link::kReportSymlink, Link::kReportHardLink,
                                           Link::kInputSymlink),
                         link_name);

}  // namespace
}  // namespace satsweep
