// Standard output that is closed, broken or full while lines owe it error lines: the run still
// writes the whole report, keeps error lines out of it and ends with status 0.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"
#include "tests/support/report_text.h"

namespace satsweep::test {
namespace {

// The sixteen-letter line owes 65536 error lines, more than any buffer holds, so writes are
// attempted and fail while later lines are still to be decided.
const std::vector<ExpectedEntry> kSixteenLetters = {
    {"(a+b", true}, {"a*!a", false}, {"(a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p", true}, {"a*!b", true}};

// A million "(" left open before "a*!a" write a million error lines in each of its two
// evaluations; a "(" left open before a contradiction of 20 letters writes one in each of its
// 2^20 evaluations.
const std::vector<ExpectedEntry> kFlooding = {
    {std::string(1'000'000, '(') + "a*!a", false},
    {"a", true},
    {"(a*(!a)*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p*q*r*s*t", false},
    {"b*!b", false}};

struct SinkCase {
  const char* name;
  StdoutKind stdout_kind;
  StdinKind stdin_kind;
  const std::vector<ExpectedEntry>* entries;
};

void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.name; }

class StdoutFault : public testing::TestWithParam<SinkCase> {};

TEST_P(StdoutFault, ReportIsWholeAndStatusZero) {
  const SinkCase& c = GetParam();
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(*c.entries));

  const BatchRun run = run_batch_in(dir, c.stdout_kind, c.stdin_kind);

  EXPECT_TRUE(run.process.exited_with(0)) << describe(run.process);
  EXPECT_EQ(run.process.stderr_bytes, "");
  ASSERT_TRUE(run.report.has_value()) << "result.txt is missing";
  EXPECT_EQ(run.report->find(error_lines(1)), std::string::npos) << "error lines in the report";
  const ReportMatch match = match_report(*run.report, *c.entries);
  EXPECT_TRUE(is_whole_report(match, *c.entries))
      << match.fault << "; whole entries: " << match.whole_entries;
  EXPECT_EQ(check_times(*run.report, run.process.wall_seconds), "");
  // What reached a reader before it left is the start of the error lines, unbroken.
  const std::string& got = run.process.stdout_bytes;
  EXPECT_TRUE(got == error_lines(got.size() / kErrorLineSize + 1).substr(0, got.size()))
      << "error lines garbled";
}

INSTANTIATE_TEST_SUITE_P(
    Stdout, StdoutFault,
    testing::Values(
        SinkCase{"Closed", StdoutKind::kClosed, StdinKind::kNullDevice, &kSixteenLetters},
        SinkCase{"BrokenPipe", StdoutKind::kBrokenPipe, StdinKind::kNullDevice, &kSixteenLetters},
        SinkCase{"FullDevice", StdoutKind::kFullDevice, StdinKind::kNullDevice, &kSixteenLetters},
        // With standard input closed as well, the first two files opened would take descriptors
        // 0 and 1; error lines must still not land in the report.
        SinkCase{"ClosedWithStdinClosed", StdoutKind::kClosed, StdinKind::kClosed,
                 &kSixteenLetters},
        SinkCase{"FloodClosed", StdoutKind::kClosed, StdinKind::kNullDevice, &kFlooding},
        SinkCase{"FloodFullDevice", StdoutKind::kFullDevice, StdinKind::kNullDevice, &kFlooding},
        SinkCase{"FloodPipeClosedFirst", StdoutKind::kBrokenPipe, StdinKind::kNullDevice,
                 &kFlooding},
        // The reader takes a megabyte, then goes.
        SinkCase{"FloodPipeClosedLater", StdoutKind::kPipeClosedLater, StdinKind::kNullDevice,
                 &kFlooding}),
    [](const testing::TestParamInfo<SinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace satsweep::test
