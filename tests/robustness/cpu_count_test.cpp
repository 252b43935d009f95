// The number of CPUs changes nothing that can be seen: the same inputs run on one CPU and on
// several give the same report (times aside), the same error lines, the same messages and exit
// status, also when the report fails, when memory runs out on a line decided ahead of its turn,
// and when the run is killed.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"
#include "tests/support/report_text.h"
#include "tests/support/sanitizer.h"

namespace satsweep::test {
namespace {

constexpr std::size_t kSeveral = 8;

// What a run shows, its time values masked.
struct Shown {
  int exit_status = -1;
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string report;
  std::string unmasked_report;
};

Shown run_on(const std::string& input, std::size_t cpus, RunOptions options = {}) {
  const ScratchDir dir;
  dir.write_file("input_date.txt", input);
  options.working_dir = dir.path();
  options.cpus = first_cpus(cpus);
  const RunResult run = run_satsweep(options);
  EXPECT_TRUE(run.exited) << describe(run);
  const std::string report = dir.read_file("result.txt").value_or("");
  const MaskedReport masked = mask_report_times(report);
  EXPECT_TRUE(masked.malformed_times.empty()) << masked.malformed_times.front();
  return {run.exit_status, run.stdout_bytes, run.stderr_bytes, masked.text, report};
}

void expect_same(const Shown& one, const Shown& several) {
  EXPECT_EQ(one.exit_status, several.exit_status);
  EXPECT_EQ(one.stderr_bytes, several.stderr_bytes);
  EXPECT_EQ(one.stdout_bytes.size(), several.stdout_bytes.size());
  EXPECT_TRUE(one.stdout_bytes == several.stdout_bytes) << "error lines differ";
  EXPECT_EQ(one.report.size(), several.report.size());
  EXPECT_TRUE(one.report == several.report) << "reports differ";
}

std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A random formula over `letters` letters, possibly with a "(" left open at the front (then it
// writes error lines and needs its first true assignment).
std::string random_formula(std::mt19937_64& rng, int letters, int leaves) {
  auto letter = [&] { return std::string(1, static_cast<char>('a' + rng() % letters)); };
  std::string line = letter();
  for (int i = 1; i < leaves; ++i) {
    const std::string leaf = rng() % 3 == 0 ? "(!" + letter() + ")" : letter();
    const char op = "+*"[rng() % 2];
    line = rng() % 2 == 0 ? "(" + line + ")" + op + leaf : leaf + op + "(" + line + ")";
  }
  return line;
}

std::string random_cnf(std::mt19937_64& rng, int letters, int clauses) {
  std::string line;
  for (int c = 0; c < clauses; ++c) {
    line += c == 0 ? "(" : "*(";
    for (int l = 0; l < 3; ++l) {
      const std::string v(1, static_cast<char>('a' + rng() % letters));
      line += (l == 0 ? "" : "+") + (rng() % 2 == 0 ? "(!" + v + ")" : v);
    }
    line += ")";
  }
  return line;
}

// Every kind of line the program meets, in an order that lets later lines be decided before
// earlier ones: short and empty lines, carriage returns and bytes it ignores, lines that write
// error lines, 20-letter CNF, a formula "and" its own negation, a line longer than the
// look-ahead's window, lines that no prefix of an assignment decides and that the run on several
// CPUs shares among them (parity checked against a parity of another shape, over 22 and 21
// letters, the second behind a "(" that asks for its first true assignment: 2^21 error lines),
// and thousands of one-letter lines.
std::string mixed_input() {
  std::mt19937_64 rng(2024);
  std::ostringstream in;
  in << "a*!b\n\n(a+b\n!\r\n\xCE\xF8 aB\n)a+\n";
  for (int i = 0; i < 40; ++i)
    in << random_formula(rng, 1 + static_cast<int>(rng() % 10), 12) << "\n";
  for (int i = 0; i < 10; ++i) in << "(" << random_formula(rng, 12, 30) << "\n";
  for (int i = 0; i < 12; ++i) in << random_cnf(rng, 20, 85 + static_cast<int>(rng() % 10)) << "\n";
  const std::string hard = random_formula(rng, 18, 160);
  in << "(" << hard << ")*(!(" << hard << "))\n";
  in << "((" << hard << ")*(!(" << hard << "))\n";
  const std::string wide = random_formula(rng, 22, 120);
  in << "(" << wide << ")*(!(" << wide << "))\n";
  in << std::string(5'000'000, 'a') << "*!b\n";
  in << file_bytes(SATSWEEP_TEST_DATA "/parity_miters.txt");
  for (int i = 0; i < 5000; ++i)
    in << static_cast<char>('a' + i % 26) << (i % 7 == 0 ? "*(" : "") << "\n";
  in << "z";  // a last line without a line feed
  return in.str();
}

// Every case compares a run on one CPU with runs on two or more (kSeveral where there are that
// many), which a machine with one CPU cannot show.
class CpuCount : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = cpus_missing(2); !why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(CpuCount, TheExampleIsTheSameOnOneCpuAndOnSeveral) {
  const std::string input = file_bytes(SATSWEEP_EXAMPLE_INPUT);
  ASSERT_FALSE(input.empty());
  expect_same(run_on(input, 1), run_on(input, kSeveral));
}

TEST_F(CpuCount, EveryKindOfLineIsTheSameOnOneCpuAndOnSeveral) {
  const std::string input = mixed_input();
  const Shown one = run_on(input, 1);
  EXPECT_EQ(one.exit_status, 0);
  EXPECT_EQ(one.stderr_bytes, "");
  expect_same(one, run_on(input, kSeveral));
  expect_same(one, run_on(input, 2));
}

// The report fails part way: cut back to its last whole entry, the same message, status 1, and
// every line's error lines still written. (How many entries fit depends on the lengths of their
// time values, so only the cut is compared.)
TEST_F(CpuCount, AFailedReportIsTheSameOnOneCpuAndOnSeveral) {
  std::vector<ExpectedEntry> entries;
  for (int i = 0; i < 4000; ++i) {
    entries.push_back(i % 10 == 9  ? ExpectedEntry{"(a*!a", false}
                      : i % 2 == 0 ? ExpectedEntry{"a*!b", true}
                                   : ExpectedEntry{"(a+b", true});
  }
  RunOptions options;
  options.file_size_limit = 40000;
  const Shown one = run_on(input_of(entries), 1, options);
  const Shown several = run_on(input_of(entries), kSeveral, options);
  for (const Shown* run : {&one, &several}) {
    EXPECT_EQ(run->exit_status, 1);
    EXPECT_EQ(run->stderr_bytes, message("result.txt", "File too large"));
    const ReportMatch match = match_report(run->unmasked_report, entries);
    EXPECT_TRUE(is_whole_entry_prefix(match)) << match.fault;
    EXPECT_GT(run->unmasked_report.size() + 100, options.file_size_limit);
  }
  EXPECT_TRUE(one.stdout_bytes == several.stdout_bytes) << "error lines differ";
}

// Memory runs out on the third line: the run stops there with the same message on one CPU and
// on several (under this limit, two threads), and no later line is reported.
TEST_F(CpuCount, RunningOutOfMemoryStopsAtTheSameLine) {
#ifdef SATSWEEP_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
  std::string input = "a*!b\n(a+b\n" + std::string(100'000'000, 'a') + "\n";
  for (int i = 0; i < 200; ++i) input += "(a*b\n";
  RunOptions options;
  options.address_space_limit = std::uint64_t{640} << 20;
  const Shown one = run_on(input, 1, options);
  EXPECT_EQ(one.exit_status, 1);
  EXPECT_EQ(one.stderr_bytes, message("line 3", "out of memory"));
  EXPECT_TRUE(one.report == masked_entry("a*!b", "Exists") + masked_entry("(a+b", "Exists"))
      << one.report.size() << " bytes";
  expect_same(one, run_on(input, kSeveral, options));
}

// A conjunction of random three-letter clauses over ten letters, about `bytes` long.
std::string ten_letter_clauses(std::size_t bytes) {
  std::mt19937 rng(20261221);
  std::string line;
  while (line.size() < bytes) {
    line += line.empty() ? "(" : "*(";
    for (int k = 0; k < 3; ++k) {
      const std::string letter(1, static_cast<char>('a' + rng() % 10));
      line += (k == 0 ? "" : "+") + (rng() % 2 == 0 ? letter : "(!" + letter + ")");
    }
    line += ")";
  }
  return line;
}

// Under a limit on memory, lines that fit on one CPU fit on several: a second thread's stack and
// allocator take next to nothing of the limit, a long line read ahead grows only once the lines
// before it are written, a line that ran short beside others is decided again alone, and what a
// line freed is there for the next, whichever thread decides it. Measured at 1.05 times the
// least limit (to 1 MiB) under which one CPU decides the lines.
struct MemoryCase {
  const char* name;
  std::string (*input)();
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

const MemoryCase kMemoryCases[] = {
    {"TwoAdjacentLongLines",
     [] {
       const std::string line = ten_letter_clauses(20'000'000);
       return line + "\n" + line + "\nb*!b\n";
     }},
    {"LinesDecidedSideBySide",
     [] {
       std::string input;
       for (int i = 0; i < 6; ++i) input += ten_letter_clauses(2'000'000) + "\n";
       return input + "b*!b\n";
     }},
};

class FitsOnSeveral : public CpuCount, public testing::WithParamInterface<MemoryCase> {};

TEST_P(FitsOnSeveral, WhatFitsOnOneCpu) {
#ifdef SATSWEEP_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
  const std::string input = GetParam().input();
  const auto run_under = [&](std::uint64_t limit, std::size_t cpus) {
    RunOptions options;
    options.address_space_limit = limit;
    return run_on(input, cpus, options);
  };
  std::uint64_t fails = std::uint64_t{8} << 20;
  std::uint64_t fits = std::uint64_t{1} << 30;
  ASSERT_EQ(run_under(fits, 1).exit_status, 0);
  while (fits - fails > (std::uint64_t{1} << 20)) {
    const std::uint64_t limit = fails + (fits - fails) / 2;
    (run_under(limit, 1).exit_status == 0 ? fits : fails) = limit;
  }
  const std::uint64_t limit = fits / 100 * 105;
  const Shown one = run_under(limit, 1);
  EXPECT_EQ(one.exit_status, 0) << one.stderr_bytes;
  expect_same(one, run_under(limit, 2));
  expect_same(one, run_under(limit, 5));
}

INSTANTIATE_TEST_SUITE_P(CpuCount, FitsOnSeveral, testing::ValuesIn(kMemoryCases),
                         [](const testing::TestParamInfo<MemoryCase>& info) {
                           return std::string(info.param.name);
                         });

// Killed while several CPUs decide lines ahead: the report holds whole entries only. Entries
// written together are never cut apart. The kill comes once the report has passed a size inside a
// page of the file: the moment it reaches a page boundary is the one write that crosses it, of
// the one entry that spans the two pages, which SIGKILL can cut as it would that entry's write
// alone.
TEST_F(CpuCount, AKillDuringARunOnSeveralCpusLeavesWholeEntries) {
  std::vector<ExpectedEntry> entries;
  for (int i = 0; i < 100'000; ++i) {
    entries.push_back(i % 3 == 0 ? ExpectedEntry{"a*!a", false} : ExpectedEntry{"a*!b", true});
  }
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(entries));
  for (const std::uintmax_t at : {6'000U, 70'000U, 530'000U}) {
    std::filesystem::remove(dir / "result.txt");
    RunOptions options;
    options.working_dir = dir.path();
    options.stdout_kind = StdoutKind::kClosed;
    options.cpus = first_cpus(kSeveral);
    StartedProgram program(satsweep_binary(), options);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::error_code ignored;
    while (std::filesystem::file_size(dir / "result.txt", ignored) < at && !ignored &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    kill(program.pid(), SIGKILL);
    program.finish();
    const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
    EXPECT_TRUE(is_whole_entry_prefix(match)) << "killed at " << at << ": " << match.fault;
  }
}

}  // namespace
}  // namespace satsweep::test
