// The learning search against the meaning of the program it decides.
//
// A program's meaning is taken from the plain interpreter below (one assignment, one bool per
// register), which the one-at-a-time search of the text confirms for compiled lines: its flag,
// and for a line with a "(" left open its error lines, one per evaluation up to and including the
// first true assignment. Hand-built programs reach the xor operation, which no text compiles to.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formula/compile/program.h"
#include "formula/formula.h"
#include "formula/learn/learning_search.h"
#include "formula/sweep/sweep.h"
#include "formula/text/characters.h"
#include "runtime/idle_threads.h"
#include "tests/support/compiled_line.h"
#include "tests/support/error_line_count.h"
#include "tests/support/program_value.h"
#include "tests/support/random_formula.h"
#include "tests/support/reference_search.h"

namespace satsweep {
namespace {

// Both modes against the interpreter: the first true assignment exactly, and in the verdict-only
// mode a true assignment if there is one.
void expect_learning_search_agrees(const Program& program, const std::string& what) {
  const std::optional<std::uint64_t> first = test::first_true_evaluations(program);
  const std::uint64_t all = std::uint64_t{1} << program.variables;
  const SearchOutcome exact = learning_search(program, true);
  EXPECT_EQ(exact.found, first.has_value()) << what;
  EXPECT_EQ(exact.evaluations, first.value_or(all)) << what;
  const std::atomic<bool> never{false};
  const SearchOutcome verdict = learning_search(program, false, &never);
  ASSERT_EQ(verdict.found, first.has_value()) << what;
  if (verdict.found) {
    ASSERT_GE(verdict.evaluations, 1U) << what;
    ASSERT_LE(verdict.evaluations, all) << what;
    EXPECT_TRUE(test::program_value(program, verdict.evaluations - 1)) << what;
  }
}

// One leaf in ten of a random formula is a constant 0 or 1.
constexpr int kConstantOdds = 10;

// Random CNF over the first `letters` letters, clauses written "(a+(!b)+c)" and joined by "*".
std::string random_cnf(std::mt19937_64& rng, int letters, int clauses, int width) {
  std::string cnf;
  for (int c = 0; c < clauses; ++c) {
    cnf += c == 0 ? "(" : "*(";
    for (int k = 0; k < width; ++k) {
      const std::string letter(1, static_cast<char>('a' + rng() % static_cast<unsigned>(letters)));
      cnf += (k == 0 ? "" : "+") + (rng() % 2 == 0 ? letter : "(!" + letter + ")");
    }
    cnf += ")";
  }
  return cnf;
}

std::string random_3cnf(std::mt19937_64& rng, int letters, int clauses) {
  return random_cnf(rng, letters, clauses, 3);
}

// Compiled lines, half of them behind a "(" left open so that the one-at-a-time search shows
// how many assignments it evaluated.
TEST(LearningSearch, AgreesWithReferenceOnCompiledLines) {
  for (std::uint64_t seed = 1; seed <= 800; ++seed) {
    std::mt19937_64 rng(seed);
    const int letters = 1 + static_cast<int>(rng() % 14);
    std::string line =
        test::random_formula(rng, letters, 1 + static_cast<int>(rng() % 40), kConstantOdds);
    if (seed % 2 == 0) line = "(" + line;
    const Program program = test::compile_line(line);
    ASSERT_FALSE(program.too_large);
    const std::string what = "seed " + std::to_string(seed) + " line [" + line + "]";
    expect_learning_search_agrees(program, what);

    const std::string postfix = infix_to_postfix(line);
    const test::ErrorLineCount count;
    bool flag = false;
    reference_search_assignments(
        std::vector<std::int32_t>(static_cast<std::size_t>(program.variables), 0), postfix, 0,
        program.variables - 1, flag);
    const SearchOutcome exact = learning_search(program, true);
    ASSERT_EQ(exact.found, flag) << what;
    ASSERT_EQ(exact.evaluations * program.errors_per_evaluation, count.lines()) << what;
  }
}

// Cut into pieces far shorter than the search, a run goes on where each piece stopped and settles
// what one uninterrupted search does: the same verdict, and the same first true assignment.
TEST(LearningSearch, RunInPiecesGivesTheWholeSearchsOutcome) {
  std::size_t cut_short = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    std::mt19937_64 rng(seed * 977);
    // Near the threshold, so that the solver has work to cut.
    const Program program = test::compile_line(random_3cnf(rng, 20, 90));
    for (const bool first_true : {true, false}) {
      const SearchOutcome whole = learning_search(program, first_true);
      LearningRun run(program, first_true);
      // Pieces that start at 20 us and double, as the turns on one thread do: on a slow machine
      // a piece of fixed length might never get past the solver's own start.
      // Every other piece is also cut short at its first step by a thread that waits for work.
      IdleThreads idle;
      idle.start_waiting();
      std::optional<SearchOutcome> pieces;
      for (std::chrono::microseconds piece(20);
           !(pieces = run.run_until(std::chrono::steady_clock::now() + piece,
                                    cut_short % 2 == 0 ? &idle : nullptr));
           piece *= 2) {
        ++cut_short;
      }
      ASSERT_EQ(pieces->found, whole.found) << "seed " << seed;
      if (first_true || !whole.found) {
        ASSERT_EQ(pieces->evaluations, whole.evaluations) << "seed " << seed;
      }
      ASSERT_EQ(run.run_until(std::chrono::steady_clock::time_point::min())->found, whole.found)
          << "a settled run keeps its outcome";
    }
  }
  EXPECT_GT(cut_short, 0U) << "no piece was cut short: the test does not test resuming";
}

// What a run shows of its learnt clauses once it has run for `limit` (in doubling pieces, from
// a quarter of a millisecond), or before it settles.
struct LearntSigns {
  bool long_clauses = false;
  bool short_clauses = false;
  bool settled = false;
};

LearntSigns signs_after(const Program& program, std::chrono::microseconds limit) {
  LearningRun run(program, false);
  LearntSigns signs;
  for (std::chrono::microseconds piece(250), spent(0); spent < limit; spent += piece, piece *= 2) {
    signs.long_clauses = run.learns_long_clauses();
    signs.short_clauses = run.learns_short_clauses();
    signs.settled = run.run_until(std::chrono::steady_clock::now() + piece).has_value();
    if (signs.settled) break;
  }
  if (!signs.settled) {
    signs.long_clauses = run.learns_long_clauses();
    signs.short_clauses = run.learns_short_clauses();
  }
  return signs;
}

Program first_line_of(const char* file) {
  std::ifstream in(std::string(SATSWEEP_TEST_DATA) + "/" + file);
  std::string line;
  EXPECT_TRUE(std::getline(in, line)) << file;
  return test::compile_line(line);
}

// Dense random clauses teach the solver clauses of many of the letters. After a millisecond or
// two, a distributive rewrite against its tree, which the solver decides, has taught it short
// ones, and a parity miter, which it does not decide, neither.
TEST(LearningSearch, TellsLongLearntClausesFromShortOnes) {
  std::mt19937_64 rng(17);
  const Program dense = test::compile_line(random_cnf(rng, 26, 2340, 7));
  bool long_clauses = false;
  for (std::chrono::microseconds limit(250); !long_clauses && limit < std::chrono::seconds(4);
       limit *= 2) {
    const LearntSigns random = signs_after(dense, limit);
    EXPECT_FALSE(random.short_clauses);
    long_clauses = random.long_clauses;
  }
  EXPECT_TRUE(long_clauses);
  LearningRun unstarted(dense, false);
  ASSERT_FALSE(unstarted.run_until(std::chrono::steady_clock::now()));  // stopped at once
  EXPECT_FALSE(unstarted.learns_long_clauses()) << "too few clauses learnt to tell";
  EXPECT_FALSE(unstarted.learns_short_clauses()) << "too few clauses learnt to tell";
  const auto judged_at = std::chrono::microseconds(1750);  // about when the policy judges
  const LearntSigns parity = signs_after(first_line_of("parity_miter_26.txt"), judged_at);
  ASSERT_FALSE(parity.settled) << "the parity miter no longer tests anything";
  EXPECT_FALSE(parity.long_clauses);
  EXPECT_FALSE(parity.short_clauses);
  const Program rewrite = first_line_of("distributive_miter.txt");
  bool short_clauses = false;
  for (std::chrono::microseconds limit(250); !short_clauses && limit < std::chrono::seconds(4);
       limit *= 2) {
    const LearntSigns signs = signs_after(rewrite, limit);
    EXPECT_FALSE(signs.long_clauses);
    short_clauses = signs.short_clauses;
    if (signs.settled) break;
  }
  EXPECT_TRUE(short_clauses) << "settled before its clauses told";
}

// A search on one thread that watches the idle threads stops at its next step once one waits for
// work or could be started, however much time or budget it has left, so that it can hand the rest
// over: the learning search and the sweep of a parity miter that each take a second or more
// alone. Without any idle thread, the watch changes nothing (RunInPieces and the slice walk's
// tests resume after such stops).
TEST(IdleThreads, StopTheSearchesThatWatchThem) {
  const Program miter = first_line_of("parity_miter_26.txt");
  for (const bool waiting : {true, false}) {
    IdleThreads idle;
    if (waiting) {
      idle.start_waiting();
    } else {
      idle.set_startable(1);
    }
    LearningRun learning(miter, true);
    EXPECT_FALSE(learning.run_until(std::chrono::steady_clock::time_point::max(), &idle))
        << "waiting " << waiting;
    SweepPlan plan;
    SweepBudget budget{UINT64_MAX, nullptr, &idle};
    EXPECT_FALSE(sweep(miter, {}, true, plan, budget)) << "waiting " << waiting;
  }
}

// A line whose letters all matter only at the last assignment, and a 3-CNF with no model, both
// over every letter: the index is 26 bits wide.
TEST(LearningSearch, CountsEvaluationsOverAllLetters) {
  struct Case {
    std::string line;
    bool found;
    std::uint64_t evaluations;
  };
  std::string all_letters;
  std::vector<std::string> parts;  // a balanced xor tree of every letter, xor spelled out
  for (char c : kLetters) {
    all_letters += std::string(all_letters.empty() ? "" : "*") + c;
    parts.emplace_back(1, c);
  }
  for (std::size_t width = 1; width < parts.size(); width *= 2) {
    for (std::size_t i = 0; i + width < parts.size(); i += 2 * width) {
      const std::string &x = parts[i], &y = parts[i + width];
      parts[i] = "((" + x + ")*(!(" + y + ")))+((!(" + x + "))*(" + y + "))";
    }
  }
  const std::string& parity = parts[0];
  const std::uint64_t all = std::uint64_t{1} << 26;
  const Case kCases[] = {
      {all_letters, true, all},
      {parity, true, 2},
      {"(!a)*" + all_letters.substr(2), true, all / 2},
      {parity + "*(!(" + parity + "))", false, all},
  };
  for (const Case& c : kCases) {
    const Program program = test::compile_line(c.line);
    ASSERT_EQ(program.variables, 26);
    const SearchOutcome outcome = learning_search(program, true);
    EXPECT_EQ(outcome.found, c.found) << c.line;
    EXPECT_EQ(outcome.evaluations, c.evaluations) << c.line;
  }
}

// Constant programs are decided without the solver, and a letter that the result does not read
// still counts in the index.
TEST(LearningSearch, DecidesConstantsAndIgnoredLetters) {
  struct Case {
    const char* line;
    bool constant;              // compiles to a constant program
    std::uint64_t evaluations;  // 0: none true
  };
  const Case kCases[] = {
      {"", true, 0},           {"1", true, 1},        {"a*b*c+", true, 0},
      {"(a+b+c)*1", false, 2}, {"(b*0)+a", false, 3}, {"b*c*(!b)", false, 0},
  };
  for (const Case& c : kCases) {
    const Program program = test::compile_line(c.line);
    if (c.constant) {
      EXPECT_TRUE(program.constant) << c.line;
    }
    const SearchOutcome outcome = learning_search(program, true);
    EXPECT_EQ(outcome.found, c.evaluations != 0) << c.line;
    const std::uint64_t none = std::uint64_t{1} << program.variables;
    EXPECT_EQ(outcome.evaluations, c.evaluations != 0 ? c.evaluations : none) << c.line;
    expect_learning_search_agrees(program, c.line);
  }
}

Instruction op(std::uint32_t a, std::uint32_t b, char kind, bool negate_a = false,
               bool negate_b = false) {
  Instruction ins{};
  ins.a = a;
  ins.b = b;
  ins.is_copy = kind == '=' ? 1 : 0;
  ins.is_or = kind == '+' ? 1 : 0;
  ins.is_xor = kind == '^' ? 1 : 0;
  ins.negate_a = negate_a ? 1 : 0;
  ins.negate_b = negate_b ? 1 : 0;
  return ins;
}

Program hand_built(std::int32_t variables, std::uint32_t registers, std::vector<Instruction> code,
                   std::uint32_t result, bool result_negated = false) {
  Program p;
  p.variables = variables;
  p.registers = registers;
  p.code = std::move(code);
  p.result = result;
  p.result_negated = result_negated;
  return p;
}

TEST(LearningSearch, EncodesXor) {
  struct Case {
    const char* name;
    Program program;
    std::uint64_t evaluations;  // 0: none true
  };
  const Case kCases[] = {
      {"a^b^c", hand_built(3, 4, {op(3, 0, '='), op(3, 1, '^'), op(3, 2, '^')}, 3), 2},
      {"!a^!b (b the same)", hand_built(2, 3, {op(2, 0, '='), op(2, 1, '^', true, true)}, 2), 2},
      {"not (a xnor b)", hand_built(2, 3, {op(2, 0, '='), op(2, 1, '^', true)}, 2, true), 2},
      {"a^a", hand_built(2, 3, {op(2, 0, '='), op(2, 0, '^')}, 2), 0},
      {"a^!a", hand_built(2, 3, {op(2, 0, '='), op(2, 0, '^', false, true)}, 2), 1},
      {"(a^b)*(b^c)*(a^c)",
       hand_built(3, 5,
                  {op(3, 0, '='), op(3, 1, '^'), op(4, 1, '='), op(4, 2, '^'), op(3, 4, '*'),
                   op(4, 0, '='), op(4, 2, '^'), op(3, 4, '*')},
                  3),
       0},
      {"(a^b)*(b^c)*!(a^c)",
       hand_built(3, 5,
                  {op(3, 0, '='), op(3, 1, '^'), op(4, 1, '='), op(4, 2, '^'), op(3, 4, '*'),
                   op(4, 0, '='), op(4, 2, '^'), op(3, 4, '*', false, true)},
                  3),
       3},
      {"b^d, a and c unread", hand_built(4, 5, {op(4, 1, '='), op(4, 3, '^')}, 4), 2},
      {"a and an unwritten register", hand_built(1, 2, {op(1, 0, '*', false, false)}, 1), 0},
  };
  for (const Case& c : kCases) {
    const SearchOutcome outcome = learning_search(c.program, true);
    EXPECT_EQ(outcome.found, c.evaluations != 0) << c.name;
    const std::uint64_t none = std::uint64_t{1} << c.program.variables;
    EXPECT_EQ(outcome.evaluations, c.evaluations != 0 ? c.evaluations : none) << c.name;
    expect_learning_search_agrees(c.program, c.name);
  }
}

// Random register programs of every operation, temporaries reused, as the compiler writes them:
// variables are only read.
TEST(LearningSearch, AgreesOnRandomProgramsWithXor) {
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    std::mt19937_64 rng(seed * 7919);
    auto pick = [&rng](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    const std::uint32_t variables = 1 + pick(12);
    const std::uint32_t temporaries = 1 + pick(4);
    const std::uint32_t registers = variables + temporaries;
    std::vector<Instruction> code;
    for (std::uint32_t t = 0; t < temporaries; ++t)
      code.push_back(op(variables + t, t % variables, '='));
    const std::uint32_t length = pick(40);
    for (std::uint32_t i = 0; i < length; ++i) {
      code.push_back(op(variables + pick(temporaries), pick(registers), "=*+^^"[pick(5)],
                        pick(2) == 0, pick(2) == 0));
    }
    const Program program = hand_built(static_cast<std::int32_t>(variables), registers, code,
                                       variables + pick(temporaries), pick(2) == 0);
    expect_learning_search_agrees(program, "seed " + std::to_string(seed));
  }
}

// More variables than an index holds: the count saturates.
TEST(LearningSearch, SaturatesTheIndexAbove64Variables) {
  const std::uint64_t most = UINT64_MAX;
  const Program first_is_one = hand_built(70, 71, {op(70, 0, '=')}, 70);
  const Program last_is_one =
      hand_built(70, 71, {op(70, 69, '='), op(70, 0, '*', false, true)}, 70);
  const Program none = hand_built(70, 71, {op(70, 5, '='), op(70, 5, '*', false, true)}, 70);
  EXPECT_EQ(learning_search(first_is_one, true).evaluations, most);
  EXPECT_EQ(learning_search(last_is_one, true).evaluations, 2U);
  EXPECT_FALSE(learning_search(none, true).found);
  EXPECT_EQ(learning_search(none, true).evaluations, most);
}

// Standard output carries the error lines and nothing else: the solver says nothing, not even
// when the environment asks it to. (Watched through POSIX descriptors, so not on Windows.)
#ifndef _WIN32
TEST(LearningSearch, WritesNothingToStandardOutputOrError) {
  std::mt19937_64 rng(42);
  const std::string cnf = random_3cnf(rng, 26, 110);  // near the threshold: work to do
  const Program program = test::compile_line("(" + cnf);
  ASSERT_FALSE(program.constant);

  std::fflush(stdout);
  std::fflush(stderr);
  char path[] = "/tmp/learning_search_test_XXXXXX";
  const int file = mkstemp(path);
  ASSERT_GE(file, 0);
  const int saved_out = dup(1), saved_err = dup(2);
  ASSERT_GE(saved_out, 0);
  ASSERT_GE(saved_err, 0);
  ASSERT_EQ(setenv("CADICAL_VERBOSE", "3", 1), 0);
  ASSERT_EQ(setenv("CADICAL_REPORT", "1", 1), 0);
  dup2(file, 1);
  dup2(file, 2);
  const SearchOutcome exact = learning_search(program, true);
  const SearchOutcome verdict = learning_search(program, false);
  // A result false before any search (a clause found false as it is added), which the solver
  // would otherwise remark on.
  const Program false_at_once = hand_built(1, 2, {op(1, 0, '*')}, 1);
  const SearchOutcome contradiction = learning_search(false_at_once, true);
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  unsetenv("CADICAL_VERBOSE");
  unsetenv("CADICAL_REPORT");
  const off_t written = lseek(file, 0, SEEK_END);
  close(file);
  unlink(path);
  EXPECT_EQ(exact.found, verdict.found);
  EXPECT_FALSE(contradiction.found);
  EXPECT_EQ(written, 0);
}

#endif  // _WIN32

}  // namespace
}  // namespace satsweep
