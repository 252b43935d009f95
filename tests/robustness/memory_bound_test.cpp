// Short lines need little memory: what the search builds for a line stays within a small factor
// of the line's length, however its parentheses and operators are arranged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"

namespace satsweep::test {
namespace {

// What a line of a hundred bytes may add to the program's needs for a trivial line.
constexpr long kAllowanceKib = 64 * 1024;

// The peak of a run on a trivial line, measured the same way. A child's peak includes the copy
// of this process that it was before it started the program, so only differences tell.
long baseline_peak_kib() {
  const ScratchDir dir;
  dir.write_file("input_date.txt", "a*b\n");
  return run_with_stdout_file(dir, dir / "stdout.txt").peak_rss_kib;
}

// Each "(" left open after a conjunction of twelve letters must not double what the search
// builds: with 17 of them that would take well over 100 MiB.
TEST(ShortLine, WithManyOpenParenthesesNeedsLittleMemory) {
  std::string line = "a*b*c*d*e*f*g*h*i*j*k*l";
  for (int i = 0; i < 17; ++i) line += "*(a";
  const std::vector<ExpectedEntry> entries = {{line, true}};
  const ScratchDir dir;
  dir.write_file("input_date.txt", line + "\n");

  const RunResult status = run_with_stdout_file(dir, dir / "stdout.txt");

  ASSERT_TRUE(status.exited_with(0)) << describe(status);
  EXPECT_LE(status.peak_rss_kib, baseline_peak_kib() + kAllowanceKib);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries)) << match.fault;
  // As the one-assignment-at-a-time search counts them.
  const std::string expected = error_lines(69632);
  const std::string out = dir.read_file("stdout.txt").value_or("");
  EXPECT_EQ(out.size(), expected.size());
  EXPECT_TRUE(out == expected) << "error lines garbled";
}

}  // namespace
}  // namespace satsweep::test
