// Lines a million characters deep or long, and a million lines: no depth limit, no line-length
// limit, and every entry right.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"

namespace satsweep::test {
namespace {

constexpr int kMillion = 1'000'000;

std::string repeat(const std::string& part, int times) {
  std::string all;
  all.reserve(part.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) all += part;
  return all;
}

struct LongLineCase {
  const char* name;
  std::string line;
  bool exists;
  std::uint64_t error_lines;
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }

// Each fails in a program that recurses once per nesting level or caps a line's length.
const LongLineCase kLongLines[] = {
    {"NestedParentheses", repeat("(", kMillion) + "a*!a" + repeat(")", kMillion), false, 0},
    // An odd number of negations around a contradiction: true only if every one is applied.
    {"NestedNegations", repeat("!(", kMillion - 1) + "a*!a" + repeat(")", kMillion - 1), true, 0},
    // a*(a*(...*!a)): a million operands waiting on the evaluation stack.
    {"RightLeaningChain", repeat("(a*", kMillion) + "!a" + repeat(")", kMillion), false, 0},
    // No operand at all: one evaluation, one error line for each "(" left open.
    {"OpenParentheses", repeat("(", kMillion), false, kMillion},
};

class LongLine : public testing::TestWithParam<LongLineCase> {};

TEST_P(LongLine, IsDecidedAndTheNextLineToo) {
  const LongLineCase& c = GetParam();
  const std::vector<ExpectedEntry> entries = {{c.line, c.exists}, {"a*!b", true}};
  const ScratchDir dir;
  dir.write_file("input_date.txt", c.line + "\na*!b\n");

  const RunResult status = run_with_stdout_file(dir, dir / "stdout.txt");

  ASSERT_TRUE(status.exited_with(0)) << describe(status);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries))
      << match.fault << "; whole entries: " << match.whole_entries;
  const std::string out = dir.read_file("stdout.txt").value_or("");
  EXPECT_EQ(out.size(), error_lines(c.error_lines).size());
  EXPECT_TRUE(out == error_lines(c.error_lines)) << "error lines garbled";
}

INSTANTIATE_TEST_SUITE_P(Deep, LongLine, testing::ValuesIn(kLongLines),
                         [](const testing::TestParamInfo<LongLineCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ManyLines, AMillionSmallFormulasStreamThrough) {
  const std::vector<ExpectedEntry> kinds = {
      {"a*!b", true}, {"a*!a", false}, {"(a+b)*!c+d", true}, {"", false}, {"1*!0", true}};
  std::vector<ExpectedEntry> entries;
  std::string input;
  for (int i = 0; i < kMillion; ++i) {
    entries.push_back(kinds[static_cast<std::size_t>(i) % kinds.size()]);
    input += entries.back().line + "\n";
  }
  const ScratchDir dir;
  dir.write_file("input_date.txt", input);

  const RunResult status = run_with_stdout_file(dir, dir / "stdout.txt");

  ASSERT_TRUE(status.exited_with(0)) << describe(status);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries))
      << match.fault << "; whole entries: " << match.whole_entries;
  EXPECT_EQ(dir.read_file("stdout.txt").value_or(""), "");
}

}  // namespace
}  // namespace satsweep::test
