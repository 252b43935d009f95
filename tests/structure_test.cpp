// The compiled program's structure: two spellings of one function fold to a constant before any
// search, and shared subformulas are computed once.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "formula/compile/program.h"
#include "runtime/limits.h"
#include "tests/support/compiled_line.h"
#include "tests/support/random_formula.h"
#include "tests/support/rewrites.h"

namespace satsweep {
namespace {

void expect_constant_false(const std::string& line, std::uint64_t seed) {
  const Program p = test::compile_line(line);
  EXPECT_TRUE(p.constant && !p.constant_result)
      << "seed " << seed << ", " << line.size() << " bytes";
  EXPECT_EQ(p.errors_per_evaluation, 0U);
}

TEST(Structure, MitersOfRewritesFoldToFalse) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    std::mt19937_64 rng(seed);
    // Each exclusive or is written with its operands twice: fewer leaves keep the line short.
    const bool with_xor = seed % 2 == 0;
    const testing::Tree t = testing::random_tree(rng, 26, with_xor ? 48 : 512, with_xor ? 30 : 0);
    const std::string a = testing::write_tree(t, rng, false);
    const std::string b = testing::write_tree(t, rng, true);
    expect_constant_false(testing::miter(a, b), seed);
    expect_constant_false(testing::miter(b, a), seed);
  }
}

TEST(Structure, ParityTreesOverTheSameLettersFoldToFalse) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    std::mt19937_64 rng(seed);
    const std::string x = testing::write_tree(testing::random_parity(rng, 26), rng, seed % 2 == 0);
    const std::string y = testing::write_tree(testing::random_parity(rng, 26), rng, true);
    expect_constant_false(testing::miter(x, y), seed);
    expect_constant_false(testing::miter(x, x), seed);
  }
}

TEST(Structure, FoldsTheIdentitiesOfAndOrNot) {
  const char* const kFalse[] = {
      "a*(!a)",
      "(a*b)*(!(b*a))",
      "(a+b+c)*(!((c+a)+b))",
      "(a*(b*c))*((!a)+(!b)+(!c))",
      "((a*b)+c)*(!((b*a)+c))",
      "(a*b*c*d)*(!(d*c))",
      "!(a+(!a))",
  };
  for (const char* line : kFalse) expect_constant_false(line, 0);
  for (const char* line : {"a+(!a)", "(a*b)+(!(b*a))", "!((a*(!a))*b)"}) {
    const Program p = test::compile_line(line);
    EXPECT_TRUE(p.constant && p.constant_result) << line;
  }
}

std::size_t binary_operators(const std::string& line) {
  std::size_t n = 0;
  for (char c : line) n += (c == '*' || c == '+') ? 1 : 0;
  return n;
}

// The node limit bounds distinct nodes, not operators: a text far longer than the limit whose
// spellings meet still folds, and one of more distinct nodes than that is compiled as written.
TEST(Structure, BoundsDistinctNodesNotOperators) {
  std::mt19937_64 rng(7);
  const testing::Tree t = testing::random_tree(rng, 26, 512, 0);
  std::string repeated = testing::write_tree(t, rng, false);
  while (binary_operators(repeated) <= limits::kMaxStructureOperators) {
    repeated = "(" + repeated + ")*(" + testing::write_tree(t, rng, true) + ")";
  }
  const std::string miter = testing::miter(repeated, testing::write_tree(t, rng, true));
  expect_constant_false(miter, 7);
  // A "(" left open pushes one operand more than the operators take.
  const Program open = test::compile_line("(" + miter);
  EXPECT_TRUE(open.constant && !open.constant_result);
  EXPECT_EQ(open.errors_per_evaluation, 1U);

  const std::string chain =
      test::alternating_chain("abcdefghijklm", limits::kMaxStructureOperators + 1);
  const Program p = test::compile_line(testing::miter(chain, chain));
  EXPECT_FALSE(p.constant || p.too_large);
  EXPECT_GE(p.code.size(), 2 * limits::kMaxStructureOperators);
}

std::size_t count_xors(const Program& p) {
  std::size_t n = 0;
  for (const Instruction& ins : p.code) n += ins.is_xor;
  return n;
}

// Each spelling of a xor b becomes one exclusive or (after a copy of the variable it writes
// over); a subformula written twice is one value.
TEST(Structure, WritesExclusiveOrAndSharesWhatIsWrittenTwice) {
  for (const char* line : {"(a*(!b))+((!a)*b)", "(a+b)*(!(a*b))", "(a*b)+((!a)*(!b))",
                           "((!b)*a)+(b*(!a))", "!((a*b)+((!a)*(!b)))"}) {
    const Program p = test::compile_line(line);
    EXPECT_EQ(p.code.size(), 2U) << line;
    EXPECT_EQ(count_xors(p), 1U) << line;
  }
  // (a xor b) xor a is b: the two "a" cancel, and what is left is the variable itself.
  const Program b = test::compile_line(testing::exclusive_or(testing::exclusive_or("a", "b"), "a"));
  EXPECT_TRUE(!b.constant && b.code.empty() && b.result == 1 && !b.result_negated);
  const Program p = test::compile_line("((a+b)*(c+d))+(!((a+b)*(c+d)))*e");
  // (a+b), (c+d), their "and", the "and" with e, the "or": five operations
  EXPECT_LE(p.code.size(), 5U);
}

}  // namespace
}  // namespace satsweep
