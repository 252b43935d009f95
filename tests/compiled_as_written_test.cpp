// Lines compiled as they are written, without the structure, that still reach the analysis of
// their root. Over twelve letters a text of fewer than 1,024 "+" and "*" is cheap to sweep, so
// its structure is not built (structure_pays); the copies of its operands make its program long
// enough for the analysis all the same. Only such programs bring "or" instructions to the
// analysis: the structure writes every "or" as a negated "and".

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formula/compile/conjuncts.h"
#include "formula/compile/program.h"
#include "formula/formula.h"
#include "formula/search.h"
#include "formula/text/characters.h"
#include "runtime/limits.h"
#include "tests/support/error_line_count.h"
#include "tests/support/reference_search.h"

namespace satsweep {
namespace {

constexpr int kLetters = 12;
// Every line below holds at this assignment (a is its most significant bit): a, b and c are 0,
// so it lies in the first block of the search.
constexpr std::uint32_t kKept = 0b000101100111;

// `count` random three-letter terms joined by `join` ("+" or "*"), each with a literal whose value
// at kKept is `value`: products false there, or clauses true there.
std::string terms_at_kept(std::mt19937_64& rng, int count, char join, const std::string& inner,
                          bool value) {
  std::string line;
  for (int t = 0; t < count; ++t) {
    std::string term;
    for (int k = 0; k < 3; ++k) {
      const int l = static_cast<int>(rng() % kLetters);
      const bool kept = ((kKept >> (kLetters - 1 - l)) & 1U) != 0;
      const bool positive = k == 0 ? kept == value : rng() % 2 == 0;
      const std::string letter(1, static_cast<char>('a' + l));
      term += (k > 0 ? inner : "") + (positive ? letter : "(!" + letter + ")");
    }
    line += (t > 0 ? std::string(1, join) : "") + "(" + term + ")";
  }
  return line;
}

struct Shown {
  bool flag;
  std::uint64_t error_lines;
};

Shown search_with(const SearchOptions& options, const std::string& text) {
  const test::ErrorLineCount count;
  bool flag = false;
  search_assignments_with(options, std::vector<std::int32_t>(kLetters, 0), text, 0, kLetters - 1,
                          flag);
  return {flag, count.lines()};
}

Shown search_by_reference(const std::string& text) {
  const test::ErrorLineCount count;
  bool flag = false;
  reference_search_assignments(std::vector<std::int32_t>(kLetters, 0), text, 0, kLetters - 1, flag);
  return {flag, count.lines()};
}

// "not (x or y)" is the "and" of "not x" and "not y": its "or" instructions, read negated, are
// no bounds of the result. Taken for bounds, the plain blocks stop wherever "a or b" is false in
// every lane, which is where the lines below hold. Each line is searched at the width the policy
// picks and at one word, with the walk's floor of plain blocks where the walk judges it and
// forced just below the root, against the reference's flag and error lines.
TEST(CompiledAsWritten, ANegatedOrIsNoBoundOfTheResult) {
  std::mt19937_64 rng(3);
  const std::string none_of = "!(a+b+c+" + terms_at_kept(rng, 300, '+', "*", false) + ")";
  const std::string all_of = terms_at_kept(rng, 300, '*', "+", true) + "*!(a+b+c)";
  for (const std::string& line : {none_of, "(" + none_of, all_of, "(" + all_of}) {
    const std::string text = infix_to_postfix(line);
    const LetterRanks ranks = rank_letters(text);
    ASSERT_EQ(ranks.count, kLetters);
    const Program program = compile_program(text, ranks.rank, ranks.count);
    bool as_written = false;
    for (const Instruction& ins : program.code) as_written = as_written || ins.is_or != 0;
    ASSERT_TRUE(as_written) << "compiled from its structure: " << line;
    ASSERT_GE((program.code.size() + 1) << (kLetters - 6), limits::kCheapSweepWords)
        << "too short for the analysis of its root: " << line;
    std::vector<std::size_t> spine;
    split_conjuncts(program, &spine);
    std::size_t ors_in_spine = 0;
    for (const std::size_t i : spine) ors_in_spine += program.code[i].is_or;
    EXPECT_EQ(ors_in_spine, 0U) << "\"or\" instructions taken for bounds: " << line;
    const Shown want = search_by_reference(text);
    ASSERT_TRUE(want.flag) << line;
    for (const std::size_t words : {0U, 1U}) {
      for (const std::int32_t floor_from : {-1, 1}) {
        SearchOptions options;
        options.words = words;
        options.floor_from = floor_from;
        const Shown got = search_with(options, text);
        const std::string where = "words " + std::to_string(words) + ", floor from " +
                                  std::to_string(floor_from) + ": " + line;
        EXPECT_EQ(got.flag, want.flag) << where;
        EXPECT_EQ(got.error_lines, want.error_lines) << where;
      }
    }
  }
}

}  // namespace
}  // namespace satsweep
