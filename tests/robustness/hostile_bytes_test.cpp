// Input files of any bytes: each line gets its entry, the error lines are exactly those its
// search owes, and the program ends normally.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formula/error_line.h"
#include "formula/formula.h"
#include "tests/robustness/program_runner.h"
#include "tests/robustness/report_check.h"
#include "tests/support/reference_search.h"

namespace satsweep::robustness {
namespace {

using namespace std::string_literals;

struct HostileCase {
  const char* name;
  std::string input;
  std::vector<ExpectedEntry> entries;
  std::uint64_t error_lines;
};

// Each case fails if a byte outside the formula's classes is taken for one of them, or if a line
// is split or merged anywhere but at a line feed.
const HostileCase kHostileCases[] = {
    {"NulBytes", "a\0*\0!a\n\0\nb\0"s, {{"a\0*\0!a"s, false}, {"\0"s, false}, {"b\0"s, true}}, 0},
    // 0xE1 and 0xB1 are "a" and "1" with the high bit set.
    {"HighBytes",
     "\x80\xff"
     "a+\xce\xf8"
     "b\n\xe1\n\xb1\n",
     {{"\x80\xff"
       "a+\xce\xf8"
       "b",
       true},
      {"\xe1", false},
      {"\xb1", false}},
     0},
    {"CarriageReturnWithoutLineFeed",
     "1\r0\n0\r1\na*!a\r\n",
     {{"1\r0", false}, {"0\r1", true}, {"a*!a\r", false}},
     0},
    {"Tabs", "\ta\t*\t!\ta\t\n\t\n", {{"\ta\t*\t!\ta\t", false}, {"\t", false}}, 0},
    // "B+b" is "+b": the "+" is short of an operand in both evaluations.
    {"UpperCase", "A\nB+b\nZz*!z", {{"A", false}, {"B+b", false}, {"Zz*!z", false}}, 2},
    // "a*2*!a" is "a**!a": the first "*" is short of an operand in both evaluations.
    {"DigitsTwoToNine",
     "2\n9a\na*2*!a\n3456789\n",
     {{"2", false}, {"9a", true}, {"a*2*!a", false}, {"3456789", false}},
     2},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileBytes : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileBytes, EachLineGetsItsEntry) {
  const HostileCase& c = GetParam();
  const ScratchDir dir;
  dir.write_file("input_date.txt", c.input);

  const ExitStatus status = run_with_stdout_file(dir.path(), dir / "stdout.txt");

  ASSERT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), c.entries);
  EXPECT_TRUE(is_whole_report(match, c.entries))
      << match.fault << "; whole entries: " << match.whole_entries;
  EXPECT_EQ(dir.read_file("stdout.txt").value_or(""), error_lines(c.error_lines));
}

INSTANTIATE_TEST_SUITE_P(Bytes, HostileBytes, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

// Random bytes of every value but the line feed, weighted towards formula characters, with the
// letters held to "a".."h" so that the reference search stays quick.
std::string random_line(std::mt19937& rng) {
  static const std::string kFormulaBytes = "abcdefgh01()!+*";
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> pick(0, 2);
  std::uniform_int_distribution<std::size_t> formula_byte(0, kFormulaBytes.size() - 1);
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::string line;
  for (int n = length(rng); n > 0; --n) {
    if (pick(rng) != 0) {
      line.push_back(kFormulaBytes[formula_byte(rng)]);
      continue;
    }
    const int b = any_byte(rng);
    if (b == '\n' || (b >= 'i' && b <= 'z')) continue;
    line.push_back(static_cast<char>(b));
  }
  return line;
}

// What the batch makes of one line, by the one-assignment-at-a-time search.
ExpectedEntry reference_entry(const std::string& line, std::uint64_t& error_count) {
  const std::int32_t count = count_variables(infix_to_postfix(line));
  bool flag = false;
  const std::uint64_t before = error_lines_written();
  reference_search_assignments(std::vector<std::int32_t>(static_cast<std::size_t>(count), 0),
                               infix_to_postfix(line), 0, count - 1, flag);
  error_count += error_lines_written() - before;
  return {line, flag};
}

TEST(HostileBytes, RandomLinesMatchTheReference) {
  constexpr unsigned kSeed = 20240601;
  std::mt19937 rng(kSeed);
  set_error_line_fd(-1);
  std::string input;
  std::vector<ExpectedEntry> entries;
  std::uint64_t error_count = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string line = random_line(rng);
    input += line + "\n";
    entries.push_back(reference_entry(line, error_count));
  }
  const ScratchDir dir;
  dir.write_file("input_date.txt", input);

  const ExitStatus status = run_with_stdout_file(dir.path(), dir / "stdout.txt");

  ASSERT_TRUE(status.exited) << "seed " << kSeed;
  EXPECT_EQ(status.code, 0);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries))
      << "seed " << kSeed << ": " << match.fault << "; whole entries: " << match.whole_entries;
  EXPECT_EQ(dir.read_file("stdout.txt").value_or("").size(), error_count * kErrorLine.size())
      << "seed " << kSeed;
}

}  // namespace
}  // namespace satsweep::robustness
