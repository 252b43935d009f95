// Lines of a few megabytes shaped to fill what the compiler and the analysis of the result build:
// chains of all 26 letters (one conjunct or disjunct per operator), conjunctions of clauses, and
// lines just under and over the size limits of the structure and of the conjunct analysis. Each
// must peak within 32 MB plus 8 times its length, with the verdict right.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"
#include "tests/support/sanitizer.h"

namespace satsweep::test {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// Binary operators above which the structure is not built, and instructions above which the
// result is not analysed (both limits of the program's).
constexpr std::size_t kStructureLimit = std::size_t{1} << 18;
constexpr std::size_t kAnalysisLimit = std::size_t{1} << 17;

// A child's peak includes the copy of this process that it was before it started the program,
// so the program's peak is measured as the difference to a run on a trivial line, plus what the
// program needs for that line (about 4 MiB: the bound leaves it nothing to hide in).
constexpr long kTrivialLineKib = 6 * 1024;

long baseline_peak_kib() {
  const ScratchDir dir;
  dir.write_file("input_date.txt", "a*b\n");
  return run_with_stdout_file(dir, dir / "stdout.txt").peak_rss_kib;
}

char letter(std::size_t i) { return static_cast<char>('a' + i % 26); }

// x1 op x2 op ... with `operators` operators over the 26 letters in turn.
std::string chain(char op, std::size_t operators) {
  std::string line(1, 'a');
  line.reserve(2 * operators + 1);
  for (std::size_t i = 1; i <= operators; ++i) {
    line += op;
    line += letter(i);
  }
  return line;
}

// Random clauses of `width` (2 or 3) distinct letters over all 26, until the line is `bytes`
// long: a long conjunction of them has no true assignment.
std::string clauses(std::size_t bytes, std::uint64_t seed, std::size_t width = 3) {
  std::mt19937_64 rng(seed);
  std::string line;
  while (line.size() < bytes) {
    if (!line.empty()) line += '*';
    const std::size_t x = rng() % 26, y = (x + 1 + rng() % 25) % 26;
    std::size_t z = rng() % 26;
    while (z == x || z == y) z = (z + 1) % 26;
    line += '(';
    for (std::size_t k = 0; k < width; ++k) {
      const std::size_t l = k == 0 ? x : (k == 1 ? y : z);
      if (k > 0) line += '+';
      line += (rng() & 1U) != 0 ? std::string(1, letter(l)) : std::string("(!") + letter(l) + ")";
    }
    line += ')';
  }
  return line;
}

// Lines are made in the test, not held in the table: a child's peak counts the memory of the
// process it was forked from.
struct SizedLine {
  const char* name;
  std::string (*make)();
  bool exists;
};

void PrintTo(const SizedLine& c, std::ostream* os) { *os << c.name; }

const SizedLine kSizedLines[] = {
    {"AndChain2MB", [] { return chain('*', kMiB); }, true},
    {"OrChain2MB", [] { return chain('+', kMiB); }, true},
    {"AndChainAtStructureLimit", [] { return chain('*', kStructureLimit); }, true},
    {"AndChainOverStructureLimit", [] { return chain('*', kStructureLimit + 1); }, true},
    {"OrChainOverStructureLimit", [] { return chain('+', kStructureLimit + 1); }, true},
    // Three instructions and about twelve bytes per clause.
    {"ClausesUnderAnalysisLimit", [] { return clauses(kAnalysisLimit / 3 * 11, 1); }, false},
    {"ClausesOverAnalysisLimit", [] { return clauses(kAnalysisLimit / 3 * 14, 2); }, false},
    {"Clauses1MB", [] { return clauses(kMiB, 3); }, false},
    {"Clauses4MB", [] { return clauses(4 * kMiB, 4); }, false},
    // A conjunct for every eight bytes or so.
    {"TwoLetterClauses2MB", [] { return clauses(2 * kMiB, 5, 2); }, false},
};

class SizedLineMemory : public testing::TestWithParam<SizedLine> {
 protected:
  void SetUp() override {
#ifdef SATSWEEP_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory is no measure of the program's";
#endif
  }
};

TEST_P(SizedLineMemory, PeaksWithinTheBound) {
  const SizedLine& c = GetParam();
  const ScratchDir dir;
  std::size_t length = 0;
  {
    const std::string line = c.make();
    length = line.size();
    dir.write_file("input_date.txt", line + "\n");
  }
  const long bound_kib = 32 * 1024 + static_cast<long>(8 * length / 1024);
  const long baseline_kib = baseline_peak_kib();

  const RunResult status = run_with_stdout_file(dir, dir / "stdout.txt");

  ASSERT_TRUE(status.exited_with(0)) << describe(status);
  EXPECT_LE(status.peak_rss_kib - baseline_kib + kTrivialLineKib, bound_kib) << length << " bytes";
  const std::vector<ExpectedEntry> entries = {{c.make(), c.exists}};
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries)) << match.fault;
  EXPECT_EQ(dir.read_file("stdout.txt").value_or(""), "");
}

INSTANTIATE_TEST_SUITE_P(NearLimits, SizedLineMemory, testing::ValuesIn(kSizedLines),
                         [](const testing::TestParamInfo<SizedLine>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace satsweep::test
