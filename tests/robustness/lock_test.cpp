// Two runs in one folder: the second waits for the first (saying so on standard error) before it
// empties the report, so the report on disk is always one run's, whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"

namespace satsweep::test {
namespace {

const std::string kWaiting = message("result.txt", "waiting for another run in this folder");

RunOptions options_in(const ScratchDir& dir) {
  RunOptions options;
  options.working_dir = dir.path();
  options.stdout_kind = StdoutKind::kNullDevice;
  return options;
}

// The lock a run of the program holds: the test takes it itself, so the program must wait.
TEST(Lock, ARunWaitsForTheLockBeforeEmptyingTheReport) {
  const std::vector<ExpectedEntry> entries = {{"a*!b", true}, {"a*!a", false}};
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(entries));
  dir.write_file("result.txt", "another run's report\n");
  const int held = open((dir / "result.txt").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  StartedProgram program(satsweep_binary(), options_in(dir));
  const bool told = program.wait_for_stderr(kWaiting);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string while_waiting = dir.read_file("result.txt").value_or("");
  close(held);
  const RunResult run = program.finish();

  ASSERT_TRUE(told) << describe(run);
  EXPECT_EQ(while_waiting, "another run's report\n") << "the report was touched before the lock";
  EXPECT_TRUE(run.exited_with(0)) << describe(run);
  EXPECT_EQ(run.stderr_bytes, kWaiting);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries)) << match.fault;
}

// Two real runs started together on a long input: both succeed, and the report is whole.
TEST(Lock, TwoRunsAtOnceLeaveOneWholeReport) {
  std::vector<ExpectedEntry> entries;
  for (int i = 0; i < 100'000; ++i) {
    entries.push_back(i % 2 == 0 ? ExpectedEntry{"a*!b", true} : ExpectedEntry{"a*!a", false});
  }
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(entries));

  StartedProgram first(satsweep_binary(), options_in(dir));
  StartedProgram second(satsweep_binary(), options_in(dir));
  const RunResult first_run = first.finish();
  const RunResult second_run = second.finish();

  EXPECT_TRUE(first_run.exited_with(0)) << describe(first_run);
  EXPECT_TRUE(second_run.exited_with(0)) << describe(second_run);
  // One of them waited, unless the first was done before the second began.
  EXPECT_LE(first_run.stderr_bytes.size() + second_run.stderr_bytes.size(), kWaiting.size());
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries))
      << match.fault << "; whole entries: " << match.whole_entries;
}

}  // namespace
}  // namespace satsweep::test
