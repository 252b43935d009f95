// The run goes on when its outputs fail: a report path that cannot be opened, and a standard
// output that is closed, broken or full. The exit status is 0 in every case.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/batch_run.h"
#include "tests/support/report_text.h"
#include "tests/support/scratch_dir.h"

namespace satsweep {
namespace {

using test::error_lines;
using test::masked_entry;

// Every line is still read and searched: the error lines of "(a+b" still reach standard output.
TEST(ReportNotOpenedTest, RunGoesOnWithoutReport) {
  const test::ScratchDir dir;
  dir.write_file("input_date.txt", "a*!b\n(a+b\na*!a\n");
  std::filesystem::create_directory(dir.path() / "result.txt");
  const test::BatchRun run = test::run_batch_in(dir);
  EXPECT_TRUE(run.process.exited_with(0)) << test::describe(run.process);
  EXPECT_EQ(run.process.stdout_bytes, error_lines(2));
  EXPECT_TRUE(run.process.stderr_bytes.empty()) << run.process.stderr_bytes;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "result.txt"));
}

TEST(ReportNotOpenedTest, NothingShownForWellFormedLines) {
  const test::ScratchDir dir;
  dir.write_file("input_date.txt", "a*!b\na*!a\n");
  std::filesystem::create_directory(dir.path() / "result.txt");
  const test::BatchRun run = test::run_batch_in(dir);
  EXPECT_TRUE(run.process.exited_with(0)) << test::describe(run.process);
  EXPECT_EQ(run.process.stdout_bytes, "");
  EXPECT_TRUE(run.process.stderr_bytes.empty()) << run.process.stderr_bytes;
}

struct FailingOutput {
  const char* name;
  test::StdoutKind stdout_kind;
  test::StdinKind stdin_kind;
};

class FailingStdoutTest : public ::testing::TestWithParam<FailingOutput> {};

// The sixteen-letter line owes 65536 error lines, far more than any buffer holds, so writes are
// attempted and fail while later lines are still to be decided.
TEST_P(FailingStdoutTest, ReportStaysWhole) {
  const test::ScratchDir dir;
  dir.write_file("input_date.txt",
                 "(a+b\n"
                 "a*!a\n"
                 "(a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p\n"
                 "a*!b\n");
  const test::BatchRun run = test::run_batch_in(dir, GetParam().stdout_kind, GetParam().stdin_kind);
  EXPECT_TRUE(run.process.exited_with(0)) << test::describe(run.process);
  EXPECT_TRUE(run.process.stderr_bytes.empty()) << run.process.stderr_bytes;
  ASSERT_TRUE(run.report.has_value()) << "result.txt is missing";
  ASSERT_EQ(run.report->find(error_lines(1)), std::string::npos) << "error lines in the report";
  const test::MaskedReport masked = test::mask_report_times(*run.report);
  EXPECT_EQ(masked.text, masked_entry("(a+b", "Exists") + masked_entry("a*!a", "Not Exists") +
                             masked_entry("(a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p", "Exists") +
                             masked_entry("a*!b", "Exists"));
  EXPECT_TRUE(masked.malformed_times.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailingStdoutTest,
    ::testing::Values(
        FailingOutput{"Closed", test::StdoutKind::kClosed, test::StdinKind::kNullDevice},
        FailingOutput{"BrokenPipe", test::StdoutKind::kBrokenPipe, test::StdinKind::kNullDevice},
        FailingOutput{"FullDevice", test::StdoutKind::kFullDevice, test::StdinKind::kNullDevice},
        // With standard input closed as well, the first two files opened take descriptors 0
        // and 1; error lines must still not land in the report.
        FailingOutput{"ClosedWithStdinClosed", test::StdoutKind::kClosed,
                      test::StdinKind::kClosed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace satsweep
