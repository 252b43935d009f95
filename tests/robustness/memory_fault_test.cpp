// Memory that runs out: a line too large for the address space the program may use, and an
// endless line. The run stops at that line with every earlier entry whole, names the line on
// standard error and ends with status 1, instead of aborting.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"
#include "tests/support/sanitizer.h"

namespace satsweep::test {
namespace {

// Far below what a line of 64 MB needs (several times its length), far above what the program
// needs for short lines.
constexpr std::uint64_t kAddressSpace = std::uint64_t{256} << 20;

RunResult run_limited(const ScratchDir& dir) {
  RunOptions options;
  options.working_dir = dir.path();
  options.stdout_kind = StdoutKind::kNullDevice;
  options.address_space_limit = kAddressSpace;
  return run_satsweep(options);
}

class OutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
#ifdef SATSWEEP_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
  }
};

TEST_F(OutOfMemory, ALineTooLargeStopsTheRunThere) {
  const std::vector<ExpectedEntry> before = {{"a*!b", true}, {"a*!a", false}};
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(before) + std::string(64'000'000, 'a') + "\nb\n(a*b\n");

  const RunResult run = run_limited(dir);

  EXPECT_TRUE(run.exited_with(1)) << describe(run);
  EXPECT_EQ(run.stderr_bytes, message("line 3", "out of memory"));
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), before);
  EXPECT_TRUE(is_whole_report(match, before)) << match.fault;
}

// Reading the input never ends by itself: the line grows until memory runs out.
TEST_F(OutOfMemory, AnEndlessLineIsNamed) {
  const ScratchDir dir;
  std::filesystem::create_symlink("/dev/zero", dir / "input_date.txt");

  const RunResult run = run_limited(dir);

  EXPECT_TRUE(run.exited_with(1)) << describe(run);
  EXPECT_EQ(run.stderr_bytes, message("line 1", "out of memory"));
  EXPECT_EQ(dir.read_file("result.txt").value_or("missing"), "");
}

}  // namespace
}  // namespace satsweep::test
