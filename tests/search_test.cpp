// search_assignments and the one-assignment-at-a-time reference, held to the same table.
//
// The order in which assignments are tried shows through the error lines: a text with a "(" left
// open writes one line per evaluation, and the search evaluates up to and including the first
// true assignment, so the count is (index of the first true assignment + 1) x (lines per
// evaluation), or 2^n x (lines per evaluation) when none is true. Assignments count up with
// entry 0 as the most significant digit.

#include "formula/search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "formula/compile/clauses.h"
#include "formula/compile/conjuncts.h"
#include "formula/compile/program.h"
#include "formula/formula.h"
#include "formula/text/characters.h"
#include "tests/support/compiled_line.h"
#include "tests/support/error_line_count.h"
#include "tests/support/reference_search.h"

namespace satsweep {
namespace {

struct Search {
  const char* name;
  AssignmentSearch run;
};

const Search kSearches[] = {{"Engine", search_assignments},
                            {"Reference", reference_search_assignments}};

struct SearchCase {
  const char* name;
  std::string text;  // postfix text, as the conversion gives it
  std::vector<std::int32_t> values;
  std::int32_t current;
  std::int32_t last;
  bool flag_before;
  bool flag_after;
  std::uint64_t error_lines;
};

// A search from the first entry over `n` zeros, as the driver starts it.
SearchCase from_start(const char* name, std::string text, std::int32_t n, bool found,
                      std::uint64_t error_lines) {
  return {name,  std::move(text), std::vector<std::int32_t>(static_cast<std::size_t>(n), 0),
          0,     n - 1,           false,
          found, error_lines};
}

class SearchTest : public ::testing::TestWithParam<std::tuple<Search, SearchCase>> {};

TEST_P(SearchTest, SetsFlagAndWritesErrorLinesOfEvaluatedAssignments) {
  const auto& [search, c] = GetParam();
  std::vector<std::int32_t> values = c.values;
  std::string text = c.text;
  bool flag = c.flag_before;
  const test::ErrorLineCount count;
  search.run(values, text, c.current, c.last, flag);
  EXPECT_EQ(flag, c.flag_after) << "text \"" << c.text << "\"";
  EXPECT_EQ(count.lines(), c.error_lines) << "text \"" << c.text << "\"";
  EXPECT_EQ(values, c.values) << "the caller's values must stay as they were";
  EXPECT_EQ(text, c.text) << "the caller's text must stay as it was";
}

std::string case_name(const ::testing::TestParamInfo<SearchTest::ParamType>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Each text is true at exactly one assignment; the error-line count tells its index in the
// order that was searched. Counting with entry 0 as the least significant digit, or trying 1
// before 0, gives other counts.
INSTANTIATE_TEST_SUITE_P(
    Order, SearchTest,
    ::testing::Combine(::testing::ValuesIn(kSearches),
                       ::testing::Values(from_start("TrueAt10", "a b ! * ( ", 2, true, 3),  // (a*!b
                                         from_start("TrueAt001", "a ! b ! * c * ( ", 3, true, 2),
                                         from_start("TrueAt010", "a ! b * c ! * ( ", 3, true, 3),
                                         from_start("TrueAt101", "a b ! * c * ( ", 3, true, 6),
                                         from_start("TrueAt110", "a b * c ! * ( ", 3, true, 7),
                                         from_start("TrueAt1111", "a b * c * d * ( ", 4, true,
                                                    16))),
    case_name);

// Entry k binds the k-th distinct letter in alphabetical order, so a gap in the alphabet changes
// nothing about the order, and no letter is left unbound (which would add error lines).
INSTANTIATE_TEST_SUITE_P(
    Binding, SearchTest,
    ::testing::Combine(
        ::testing::ValuesIn(kSearches),
        ::testing::Values(from_start("GapInAlphabet", "a c ! * ( ", 2, true, 3),  // (a*!c
                          from_start("LateLetters", "b c ! * ( ", 2, true, 3),
                          from_start("AlphabeticalNotFirstSeen", "c a ! * ( ", 2, true, 2),
                          from_start("OnlyZ", "z ! ! ( ", 1, true, 2))),
    case_name);

// The first true assignment ends the search; without one, all 2^n are evaluated.
INSTANTIATE_TEST_SUITE_P(
    Exit, SearchTest,
    ::testing::Combine(
        ::testing::ValuesIn(kSearches),
        ::testing::Values(
            from_start("NoErrorLines", "a b ! * ", 2, true, 0),
            from_start("NeverTrue", "a a ! * ( ", 1, false, 2),  // (a*!a
            from_start("NeverTrueTwoLetters", "a b * a ! * ( ", 2, false, 4),
            from_start("TrueAtFirstOfSixteen",
                       "a ! b + c + d + e + f + g + h + i + j + k + l + m + n + o + p + ( ", 16,
                       true, 1),
            from_start("TrueAtLastOfSixteen",
                       "a b * c * d * e * f * g * h * i * j * k * l * m * n * o * p * ( ", 16, true,
                       65536),
            from_start("NeverTrueTwelve", "a b * c * d * e * f * g * h * i * j * k * l * a ! * ( ",
                       12, false, 4096))),
    case_name);

// An operator short of operands makes every evaluation false; its line is written in each one,
// after the lines of the "(" met before it.
INSTANTIATE_TEST_SUITE_P(
    ShortOfOperands, SearchTest,
    ::testing::Combine(::testing::ValuesIn(kSearches),
                       ::testing::Values(from_start("ShortOr", "a + ( ", 1, false, 2),  // (+a
                                         from_start("OpenThenShortOr", "( + a ", 1, false, 4),
                                         from_start("LoneNot", "! ", 0, false, 1))),
    case_name);

// Without letters the text is evaluated once, unchanged.
INSTANTIATE_TEST_SUITE_P(
    NoLetters, SearchTest,
    ::testing::Combine(::testing::ValuesIn(kSearches),
                       ::testing::Values(from_start("ConstantsTrue", "1 0 ! * ", 0, true, 0),
                                         from_start("ConstantsFalse", "0 1 ! * ", 0, false, 0),
                                         from_start("ConstantsWithOpen", "1 0 * ( ", 0, false, 1),
                                         from_start("EmptyText", "", 0, false, 0))),
    case_name);

// Entries before `current` are kept as given; from `current` on they are enumerated, whatever
// they held. A flag that is already set stops the search before anything is evaluated.
INSTANTIATE_TEST_SUITE_P(
    Entry, SearchTest,
    ::testing::Combine(
        ::testing::ValuesIn(kSearches),
        ::testing::Values(
            SearchCase{"FlagAlreadySet", "a ( ", {0}, 0, 0, true, true, 0},
            SearchCase{"FlagAlreadySetNoLetters", "( ", {}, 0, -1, true, true, 0},
            SearchCase{"KeptEntryMakesTrue", "a b ! * c ! * ( ", {1, 0, 0}, 1, 2, false, true, 1},
            SearchCase{"KeptEntryMakesFalse", "a b ! * c ! * ( ", {0, 0, 0}, 1, 2, false, false, 4},
            SearchCase{"LastEntryOnly", "a b * c * ( ", {1, 1, 0}, 2, 2, false, true, 2},
            SearchCase{"EntriesFromCurrentEnumerated",
                       "a ! b ! * c * ( ",
                       {0, 1, 1},
                       1,
                       2,
                       false,
                       true,
                       2},
            SearchCase{"CompleteAssignmentGiven", "a b ! * ( ", {1, 0}, 2, 1, false, true, 1})),
    case_name);

// How the root splits once negations are pushed through it: the conjunct search must get a CNF
// however it is written, and a disjunction splits into programs that are searched alone.
struct RootCase {
  const char* line;
  std::size_t disjuncts;  // 0: no split
  std::size_t conjuncts;  // of the whole line, or of its first disjunct
  std::size_t clauses;
};

TEST(RootSplit, PushesNegationsThroughAndAndOr) {
  const RootCase kCases[] = {
      {"a*b*(c+d)", 0, 3, 3},
      {"!(a+b+(c*(!d)))", 0, 3, 3},            // not (a or b or (c and not d)): three clauses
      {"!((a*b)+((!c)*d))", 0, 2, 2},          // a CNF written as a negated "or" of terms
      {"(a*(c+d))+(b*(!a))", 2, 2, 2},         // an "or" of two conjunctions
      {"!((!(a*b))*(!(c+d)))", 3, 2, 2},       // a negated "and": (a and b) or c or d
      {"((a+b)*((!a)+c))+(a*(!a))", 0, 2, 2},  // the false disjunct folds
      {"a+b", 2, 1, 1},                        // disjuncts that are variables
      {"(a+b)*(!(a*(c+d)))", 0, 2, 1},         // "not (a and (c or d))" is no clause
  };
  for (const RootCase& c : kCases) {
    const Program program = test::compile_line(c.line);
    const std::vector<Program> disjuncts = split_disjuncts(program);
    EXPECT_EQ(disjuncts.size(), c.disjuncts) << c.line;
    const std::vector<Conjunct> conjuncts =
        split_conjuncts(disjuncts.empty() ? program : disjuncts.front());
    EXPECT_EQ(conjuncts.size(), c.conjuncts) << c.line;
    std::size_t clauses = 0;
    for (const Conjunct& k : conjuncts) clauses += k.is_clause ? 1 : 0;
    EXPECT_EQ(clauses, c.clauses) << c.line;
  }
}

// A plain CNF is written straight from its clauses, which the analysis then takes as they are;
// anything else that would fold, repeat a letter in a clause or write an error line is not.
TEST(RootSplit, APlainCnfKeepsItsClauses) {
  const struct {
    const char* line;
    std::size_t clauses;  // 0: compiled as any other text
  } kCases[] = {
      {"(a+(!b))*(b+c)*((!a)+(!c))", 3},
      {"(a+b)*((c+d)*((!e)+f+g))", 3},  // nested the other way
      {"((!(!a))+b)*(c+d)", 2},         // "!" twice is the letter
      {"a*(b+c)", 0},                   // a unit clause
      {"(a+b)*c*(d+e)", 0},
      {"(a+a)*(b+c)", 0},
      {"a+b", 0},           // one clause
      {"((a+b)*(c+d)", 0},  // the "(" left open writes an error line
      {"(a+b)*(c+1)", 0},
      {"(a+b)*(!(c+d))", 0},
  };
  for (const auto& c : kCases) {
    const Program program = test::compile_line(c.line);
    EXPECT_EQ(program.clauses.size(), c.clauses) << c.line;
    if (c.clauses == 0) continue;
    std::vector<std::size_t> spine;
    const std::vector<Conjunct> conjuncts = split_conjuncts(program, &spine);
    ASSERT_EQ(conjuncts.size(), c.clauses) << c.line;
    // The "and"s that join the clauses bound the result; the "or"s inside a clause do not.
    EXPECT_EQ(spine.size(), c.clauses - 1) << c.line;
    for (std::size_t i : spine) {
      EXPECT_TRUE(program.code[i].is_or == 0 && program.code[i].is_copy == 0) << c.line;
    }
    for (std::size_t k = 0; k < conjuncts.size(); ++k) {
      EXPECT_TRUE(conjuncts[k].is_clause) << c.line;
      EXPECT_EQ(conjuncts[k].positive, program.clauses[k].positive) << c.line;
      EXPECT_EQ(conjuncts[k].negative, program.clauses[k].negative) << c.line;
    }
  }
  const Program first = test::compile_line("(a+(!b))*(b+c)*((!a)+(!c))");
  EXPECT_EQ(first.clauses[0].positive, 1U);  // a
  EXPECT_EQ(first.clauses[0].negative, 2U);  // not b
  EXPECT_EQ(first.clauses[2].negative, 5U);  // not a, not c
}

// The program written from a plain CNF's clauses is the one the compiler writes for the same
// clauses behind a "(" left open (no plain CNF, so compiled as any other text): the first true
// assignment is the same. The verdict alone could not tell: a CNF with every literal negated is
// as satisfiable as the CNF.
TEST(RootSplit, APlainCnfsProgramFindsTheCompilersFirstTrueAssignment) {
  std::mt19937_64 rng(5);
  for (int round = 0; round < 40; ++round) {
    const int letters = 5 + static_cast<int>(rng() % 6);
    std::string line;
    for (int c = 0; c < 2 * letters; ++c) {
      const int first = static_cast<int>(rng() % static_cast<std::uint64_t>(letters - 1));
      const int second =
          first + 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(letters - first - 1));
      std::string clause;
      for (const int l : {first, second}) {
        const std::string letter(1, static_cast<char>('a' + l));
        clause += (clause.empty() ? "" : "+") + (rng() % 2 == 0 ? letter : "(!" + letter + ")");
      }
      line += (c > 0 ? "*(" : "(") + clause + ")";
    }
    Program cnf = test::compile_line(line);
    Program compiled = test::compile_line("(" + line);
    ASSERT_FALSE(cnf.clauses.empty()) << line;
    ASSERT_TRUE(compiled.clauses.empty()) << line;
    const SearchOutcome from_clauses = search_program(cnf, true);
    const SearchOutcome from_text = search_program(compiled, true);
    EXPECT_EQ(from_clauses.found, from_text.found) << line;
    EXPECT_EQ(from_clauses.evaluations, from_text.evaluations) << line;
  }
}

// With no disjunct true every assignment is evaluated: the count is 2^n, not the least of the
// disjuncts' first true assignments. Each disjunct holds every clause of its first two letters,
// which no assignment satisfies and neither the structure nor the analysis folds. Over twenty
// letters and more even a short line's plain sweep is long enough for the split (over twelve it
// takes about a thousand instructions). Behind one or two "(" left open: 2^n error lines per "(".
TEST(RootSplit, AnUnsatisfiableDisjunctionEvaluatesEveryAssignment) {
  // The four clauses of `x` and the letter after it, and each letter up to `last` alone.
  const auto never_true = [](char x, char last) {
    const std::string p(1, x), q(1, static_cast<char>(x + 1));
    const std::string not_p = "(!" + p + ")", not_q = "(!" + q + ")";
    std::string cnf = "((" + p + "+" + q + ")*(" + p + "+" + not_q + ")*(" + not_p + "+" + q +
                      ")*(" + not_p + "+" + not_q + ")";
    for (char c = static_cast<char>(x + 2); c <= last; ++c) cnf += std::string("*") + c;
    return cnf + ")";
  };
  const struct {
    std::string line;
    std::int32_t letters;
    std::uint64_t error_lines;
  } kCases[] = {
      {"(" + never_true('a', 'j') + "+" + never_true('k', 't'), 20, std::uint64_t{1} << 20},
      {"((" + never_true('a', 'j') + "+" + never_true('k', 't'), 20, std::uint64_t{2} << 20},
      {"(" + never_true('a', 'f') + "+" + never_true('g', 'm') + "+" + never_true('n', 't'), 20,
       std::uint64_t{1} << 20},
      {"(" + never_true('a', 'm') + "+" + never_true('n', 'z'), 26, std::uint64_t{1} << 26},
  };
  for (const auto& c : kCases) {
    const std::string text = infix_to_postfix(c.line);
    ASSERT_EQ(count_variables(text), c.letters) << c.line;
    ASSERT_GE(split_disjuncts(test::compile_postfix(text)).size(), 2U)
        << c.line << ": no longer a disjunction";
    const test::ErrorLineCount count;
    bool flag = false;
    search_assignments(std::vector<std::int32_t>(static_cast<std::size_t>(c.letters), 0), text, 0,
                       c.letters - 1, flag);
    EXPECT_FALSE(flag) << c.line;
    EXPECT_EQ(count.lines(), c.error_lines) << c.line;
  }
}

// The conversion's text of a CNF written clause by clause is read without a stack; behind a
// leading blank the same text goes through the general scan, and the two must take the same
// clauses, in the same order, under any bound: on the text as written and with a few bytes
// changed (a letter twice in a clause, a unit clause, a constant, a "!" twice, nesting).
TEST(RootSplit, AClauseTextReadsAsBehindABlank) {
  std::mt19937_64 rng(11);
  const std::string bytes = "abcz01!+*( ";
  for (int round = 0; round < 3000; ++round) {
    const int letters = 3 + static_cast<int>(rng() % 10);
    std::string line;
    for (int c = 1 + static_cast<int>(rng() % 12); c > 0; --c) {
      std::string clause;
      for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) {
        const std::string letter(
            1, static_cast<char>('a' + rng() % static_cast<std::uint64_t>(letters)));
        clause += (clause.empty() ? "" : "+") + (rng() % 2 == 0 ? letter : "(!" + letter + ")");
      }
      line += (line.empty() ? "(" : "*(") + clause + ")";
    }
    std::string text = infix_to_postfix(line);
    for (int edits = static_cast<int>(rng() % 3); edits > 0 && !text.empty(); --edits) {
      const std::size_t at = rng() % text.size();
      const char b = bytes[rng() % bytes.size()];
      switch (rng() % 3) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          text.insert(at, 1, b);
          break;
        default:
          text[at] = b;
      }
    }
    const LetterVariables var = rank_letters(text).rank;
    for (const std::size_t most : {std::size_t{6}, std::size_t{20}, std::size_t{1} << 17}) {
      std::vector<ClauseMasks> read;
      std::vector<ClauseMasks> scanned;
      const bool cnf = read_plain_cnf(text, var, read, most);
      ASSERT_EQ(read_plain_cnf(" " + text, var, scanned, most), cnf) << text;
      ASSERT_EQ(read.size(), scanned.size()) << text;
      for (std::size_t k = 0; k < read.size(); ++k) {
        EXPECT_EQ(read[k].positive, scanned[k].positive) << text;
        EXPECT_EQ(read[k].negative, scanned[k].negative) << text;
      }
    }
  }
}

// A chain too long for the structure below twelve letters reaches the analysis as it is written:
// each letter is one conjunct (or disjunct) however often it repeats, a negated one another.
TEST(RootSplit, ALetterRepeatedInAChainIsOneConjunct) {
  for (const char op : {'*', '+'}) {
    std::string line = "a";
    for (int i = 1; i <= 5000; ++i) line += std::string(1, op) + static_cast<char>('a' + i % 11);
    line += std::string(1, op) + "(!a)";
    const Program program = test::compile_line(line);
    ASSERT_GT(program.code.size(), 5000U) << "the structure folded the chain";
    const std::size_t parts =
        op == '*' ? split_conjuncts(program).size() : split_disjuncts(program).size();
    EXPECT_EQ(parts, 12U) << op;
  }
}

}  // namespace
}  // namespace satsweep
