// The fast search against the one-assignment-at-a-time reference on seeded random lines.
//
// Every line searched from the first entry is also compiled and searched through the engine's
// seam at each block width (1, 2, 4 and 8 words, so that the walk above the block reaches lines
// of few letters), with the walk's floor of plain blocks forced just below the root, and with a
// budget of one instruction-word (so that the sweep hands over to the learning search at once),
// with and without the first true assignment asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formula/compile/program.h"
#include "formula/formula.h"
#include "formula/search.h"
#include "formula/text/characters.h"
#include "runtime/error_line.h"
#include "runtime/limits.h"
#include "tests/support/compiled_line.h"
#include "tests/support/random_formula.h"
#include "tests/support/reference_search.h"
#include "tests/support/rewrites.h"

namespace satsweep {
namespace {

struct Observed {
  bool flag;
  std::uint64_t error_lines;
};

Observed observe(AssignmentSearch search, const std::vector<std::int32_t>& values,
                 const std::string& text, std::int32_t current, std::int32_t last) {
  const std::uint64_t before = error_lines_written();
  bool flag = false;
  search(values, text, current, last, flag);
  return {flag, error_lines_written() - before};
}

// What search_assignments would show of the program search under `options`: the flag, and the
// error lines owed when the first true assignment is asked for. A search for the verdict alone
// shows its flag only.
Observed observe_program(const std::string& text, const SearchOptions& options, bool first_true) {
  Program program = test::compile_postfix(text);
  const std::uint64_t per_evaluation = program.errors_per_evaluation;
  const SearchOutcome o = search_program(program, first_true, options);
  return {o.found, first_true ? saturating_multiply(per_evaluation, o.evaluations) : 0};
}

// One leaf in eight of a random formula is a constant 0 or 1.
constexpr int kConstantOdds = 8;

// A random CNF: clauses of 1 to 4 literals, negated literals written "(!x)", joined by "*".
std::string random_cnf(std::mt19937_64& rng, int letters, int clauses) {
  std::string line;
  for (int c = 0; c < clauses; ++c) {
    if (c > 0) line += "*";
    line += "(";
    const int width = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < width; ++k) {
      if (k > 0) line += "+";
      const std::string letter(
          1, static_cast<char>('a' + rng() % static_cast<std::uint64_t>(letters)));
      line += rng() % 2 == 0 ? letter : "(!" + letter + ")";
    }
    line += ")";
  }
  return line;
}

// A random byte soup drawn mostly from the formula's own characters.
std::string random_soup(std::mt19937_64& rng, int letters, int length) {
  static const std::string kOther = "01()!+* 2A\r\t";
  std::string line;
  for (int i = 0; i < length; ++i) {
    if (letters > 0 && rng() % 3 == 0) {
      line.push_back(static_cast<char>('a' + rng() % static_cast<std::uint64_t>(letters)));
    } else {
      line.push_back(kOther[rng() % kOther.size()]);
    }
  }
  return line;
}

// Lines whose defects the reference also meets: an unclosed "(", a stray ")", a dangling operator.
std::string damage(std::mt19937_64& rng, std::string line) {
  switch (rng() % 5) {
    case 0:
      return "(" + line;
    case 1:
      return line + ")";
    case 2:
      return line.insert(rng() % (line.size() + 1), 1, "+*!("[rng() % 4]);
    default:
      return line;
  }
}

// The program search at every width, with a budget that runs out at once, and with the learning
// search given no time after it, against the reference's flag and, when the first true
// assignment is asked for, its error lines; counting as the reference does, with one error line
// per evaluation when the text writes none.
void expect_same_at_every_width(const std::string& text, const std::string& line,
                                std::uint64_t seed, const Observed& slow) {
  if (test::compile_postfix(text).too_large) return;
  struct Limits {
    std::uint64_t budget;
    std::int32_t floor_from;
    std::chrono::nanoseconds learning_time;  // 1 ns: the learning search gives up at once
  };
  using std::chrono::nanoseconds;
  for (const Limits limits : {Limits{0, -1, nanoseconds{0}}, Limits{0, 1, nanoseconds{0}},
                              Limits{1, -1, nanoseconds{0}}, Limits{1, -1, nanoseconds{1}}}) {
    for (const std::size_t words : {1U, 2U, 4U, 8U}) {
      for (const bool first_true : {false, true}) {
        const Observed fast = observe_program(
            text, {words, limits.budget, limits.floor_from, limits.learning_time}, first_true);
        ASSERT_EQ(fast.flag, slow.flag)
            << "seed " << seed << " line [" << line << "] words " << words << " budget "
            << limits.budget << " floor from " << limits.floor_from;
        if (first_true && slow.error_lines > 0) {
          ASSERT_EQ(fast.error_lines, slow.error_lines)
              << "seed " << seed << " line [" << line << "] words " << words << " budget "
              << limits.budget << " floor from " << limits.floor_from;
        }
      }
    }
  }
}

void expect_same_text(const std::string& text, const std::string& line, std::uint64_t seed,
                      std::int32_t current, const std::vector<std::int32_t>& values) {
  const std::int32_t last = static_cast<std::int32_t>(values.size()) - 1;
  const Observed fast = observe(search_assignments, values, text, current, last);
  const Observed slow = observe(reference_search_assignments, values, text, current, last);
  ASSERT_EQ(fast.flag, slow.flag) << "seed " << seed << " line [" << line << "] current "
                                  << current;
  ASSERT_EQ(fast.error_lines, slow.error_lines)
      << "seed " << seed << " line [" << line << "] current " << current;
  const bool from_start = current == 0 && std::all_of(values.begin(), values.end(),
                                                      [](std::int32_t v) { return v == 0; });
  if (from_start && static_cast<std::int32_t>(values.size()) == rank_letters(text).count) {
    expect_same_at_every_width(text, line, seed, slow);
  }
}

void expect_same(const std::string& line, std::uint64_t seed, std::int32_t current,
                 const std::vector<std::int32_t>& values) {
  expect_same_text(infix_to_postfix(line), line, seed, current, values);
}

class SearchDifferential : public ::testing::Test {
 protected:
  void SetUp() override { set_error_line_fd(-1); }
  void TearDown() override { set_error_line_fd(1); }
};

TEST_F(SearchDifferential, AgreesWithReferenceOnRandomLines) {
  for (std::uint64_t seed = 1; seed <= 6000; ++seed) {
    std::mt19937_64 rng(seed);
    const int letters =
        seed % 10 == 0 ? 13 + static_cast<int>(rng() % 4) : static_cast<int>(rng() % 13);
    std::string line =
        rng() % 4 == 0
            ? random_soup(rng, letters, 1 + static_cast<int>(rng() % 40))
            : test::random_formula(rng, letters, 1 + static_cast<int>(rng() % 30), kConstantOdds);
    line = damage(rng, line);
    const std::int32_t n = count_variables(infix_to_postfix(line));
    expect_same(line, seed, 0, std::vector<std::int32_t>(static_cast<std::size_t>(n), 0));
  }
}

// Entries before `current` are the caller's, and may hold values other than 0 and 1.
TEST_F(SearchDifferential, AgreesWhenEnteredBelowTheTop) {
  for (std::uint64_t seed = 1; seed <= 1500; ++seed) {
    std::mt19937_64 rng(seed * 7919);
    const int letters = 1 + static_cast<int>(rng() % 10);
    const std::string line = damage(
        rng, test::random_formula(rng, letters, 1 + static_cast<int>(rng() % 20), kConstantOdds));
    const std::int32_t n = count_variables(infix_to_postfix(line));
    std::vector<std::int32_t> values(static_cast<std::size_t>(n), 0);
    for (auto& v : values) v = static_cast<std::int32_t>(rng() % 4) - 1;  // -1, 0, 1, 2
    const std::int32_t current =
        n == 0 ? 0 : static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(n + 1));
    expect_same(line, seed, current, values);
  }
}

// Up to 20 letters, where the high variables above the lanes are walked and pruned.
TEST_F(SearchDifferential, AgreesOnWideFormulas) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    std::mt19937_64 rng(seed * 104729);
    const std::string line = damage(
        rng, test::random_formula(rng, 20, 30 + static_cast<int>(rng() % 30), kConstantOdds));
    const std::int32_t n = count_variables(infix_to_postfix(line));
    if (n > 18) continue;  // keep the reference's 2^n evaluations affordable
    expect_same(line, seed, 0, std::vector<std::int32_t>(static_cast<std::size_t>(n), 0));
  }
}

// Conjunctions over more variables than a block holds, where the walk narrows the live lanes
// conjunct by conjunct; an unclosed "(" in front asks for the first true assignment.
TEST_F(SearchDifferential, AgreesOnConjunctionsAboveTheBlock) {
  for (std::uint64_t seed = 1; seed <= 240; ++seed) {
    std::mt19937_64 rng(seed * 15485863);
    const int letters = 12 + static_cast<int>(rng() % 3);
    std::string line;
    if (seed % 2 == 0) {
      line = random_cnf(rng, letters, 1 + static_cast<int>(rng() % (5 * letters)));
    } else {  // conjuncts that are small formulas of any shape, some negated
      const int conjuncts =
          letters / 2 + static_cast<int>(rng() % static_cast<std::uint64_t>(letters));
      for (int c = 0; c < conjuncts; ++c) {
        std::string part =
            test::random_formula(rng, letters, 2 + static_cast<int>(rng() % 2), kConstantOdds);
        std::replace(part.begin(), part.end(), '0', 'a');  // no constant conjuncts
        std::replace(part.begin(), part.end(), '1', 'b');
        if (c > 0) line += "*";
        line += rng() % 3 == 0 ? "(!(" + part + "))" : "(" + part + ")";
      }
    }
    if (rng() % 2 == 0) line = "(" + line;
    const std::int32_t n = count_variables(infix_to_postfix(line));
    expect_same(line, seed, 0, std::vector<std::int32_t>(static_cast<std::size_t>(n), 0));
  }
}

// A plain CNF near the threshold: clauses of two or three distinct letters, negated ones written
// "(!x)", some nested to the right; the kind of line that is written straight from its clauses.
std::string random_plain_cnf(std::mt19937_64& rng, int letters, int clauses) {
  std::string line;
  for (int c = 0; c < clauses; ++c) {
    std::string clause;
    std::uint32_t used = 0;
    const int width = 2 + static_cast<int>(rng() % 2);
    for (int k = 0; k < width; ++k) {
      int l = 0;
      do l = static_cast<int>(rng() % static_cast<std::uint64_t>(letters));
      while (((used >> l) & 1U) != 0);
      used |= 1U << l;
      const std::string letter(1, static_cast<char>('a' + l));
      clause += (k > 0 ? "+" : "") + (rng() % 2 == 0 ? letter : "(!" + letter + ")");
    }
    line = c == 0
               ? "(" + clause + ")"
               : (rng() % 4 == 0 ? "(" + clause + ")*(" + line + ")" : line + "*(" + clause + ")");
  }
  return line;
}

TEST_F(SearchDifferential, AgreesOnPlainCnfs) {
  for (std::uint64_t seed = 1; seed <= 160; ++seed) {
    std::mt19937_64 rng(seed * 7919);
    const int letters = 7 + static_cast<int>(rng() % 8);
    const std::string line =
        random_plain_cnf(rng, letters, 2 + static_cast<int>(rng() % (5 * letters)));
    const std::int32_t n = count_variables(infix_to_postfix(line));
    expect_same(line, seed, 0, std::vector<std::int32_t>(static_cast<std::size_t>(n), 0));
  }
}

// A random conjunction of 1 to 3 literals, negated ones written "(!x)".
std::string random_term(std::mt19937_64& rng, int letters) {
  std::string term;
  const int width = 1 + static_cast<int>(rng() % 3);
  for (int k = 0; k < width; ++k) {
    if (k > 0) term += "*";
    const std::string letter(1,
                             static_cast<char>('a' + rng() % static_cast<std::uint64_t>(letters)));
    term += rng() % 2 == 0 ? letter : "(!" + letter + ")";
  }
  return term;
}

// Roots that split into disjuncts (an "or" of sub-lines, or a negated "and" of negated ones) or,
// through a negation, into conjuncts ("not (t1 or ... or tm)", the clauses of a CNF); an unclosed
// "(" in front asks for the first true assignment, the earliest over the disjuncts.
TEST_F(SearchDifferential, AgreesOnDisjunctionsAndNegatedRoots) {
  for (std::uint64_t seed = 1; seed <= 150; ++seed) {
    std::mt19937_64 rng(seed * 2654435761U);
    const int letters = 9 + static_cast<int>(rng() % 4);
    const int parts = 2 + static_cast<int>(rng() % 3);
    auto sub_line = [&] {
      return rng() % 2 == 0 ? random_cnf(rng, letters, 2 + static_cast<int>(rng() % 30))
                            : test::random_formula(rng, letters, 3 + static_cast<int>(rng() % 8),
                                                   kConstantOdds);
    };
    std::string line;
    switch (seed % 3) {
      case 0:
        for (int p = 0; p < parts; ++p) line += (p > 0 ? "+(" : "(") + sub_line() + ")";
        break;
      case 1:
        for (int p = 0; p < parts; ++p) line += (p > 0 ? "*(!(" : "(!(") + sub_line() + "))";
        line = "!(" + line + ")";
        break;
      default:
        for (int t = 0; t < 3 * letters; ++t)
          line += (t > 0 ? "+(" : "(") + random_term(rng, letters) + ")";
        line = "!(" + line + ")";
        break;
    }
    if (rng() % 2 == 0) line = "(" + line;
    const std::int32_t n = count_variables(infix_to_postfix(line));
    expect_same(line, seed, 0, std::vector<std::int32_t>(static_cast<std::size_t>(n), 0));
  }
}

// The letters of a line, each once, in the order they first appear.
std::string letters_of(const std::string& line) {
  std::string letters;
  for (char c : line) {
    if (c >= 'a' && c <= 'z' && letters.find(c) == std::string::npos) letters += c;
  }
  return letters;
}

// Past the structure's size limit a text is compiled as it is written, "or" instructions and
// all, and what folds there still folds: "or" with 1 of a chain of more distinct subformulas than
// the structure holds, "and" the formula, leaves the formula's own program. Such a line must be
// decided as the formula alone is (which the tests above hold to the reference), with the same
// error lines.
TEST_F(SearchDifferential, AgreesOnLongLinesThatFoldToShortOnes) {
  // Over the line's own letters, so that the chain adds none.
  auto tautology = [](const std::string& line) {
    const std::string letters = letters_of(line);
    if (letters.empty()) return std::string("1");
    std::string text(1, '(');
    text += test::alternating_chain(letters, limits::kMaxStructureOperators + 1);
    return text + "+1)";
  };
  for (std::uint64_t seed = 1; seed <= 120; ++seed) {
    std::mt19937_64 rng(seed * 6700417);
    const int letters = 12 + static_cast<int>(rng() % 3);
    std::string line =
        seed % 2 == 0
            ? test::random_formula(rng, letters, 10 + static_cast<int>(rng() % 20), kConstantOdds)
            : random_cnf(rng, letters, 4 + static_cast<int>(rng() % 8)) + "*!(" +
                  test::random_formula(rng, letters, 2 + static_cast<int>(rng() % 4),
                                       kConstantOdds) +
                  ")";
    if (seed % 3 == 0) line = "(" + line;  // the first true assignment, counted
    const std::string short_text = infix_to_postfix(line);
    const std::string long_text = infix_to_postfix(tautology(line) + "*(" + line + ")");
    const std::int32_t n = count_variables(short_text);
    const std::vector<std::int32_t> values(static_cast<std::size_t>(n), 0);
    const Observed short_line = observe(search_assignments, values, short_text, 0, n - 1);
    const Observed long_line = observe(search_assignments, values, long_text, 0, n - 1);
    ASSERT_EQ(long_line.flag, short_line.flag) << "seed " << seed << " line [" << line << "]";
    ASSERT_EQ(long_line.error_lines, short_line.error_lines)
        << "seed " << seed << " line [" << line << "]";
  }
  // Folded to one "or" read negated, a conjunction of one conjunct once "a" is taken once: the
  // block walk must not take the "or" for a bound of the result, or the lines with "a" = 0,
  // where the "or" is false and the result true, are skipped.
  for (const std::string line :
       {"(!(a+a+(b*c*d*e*f*g*h*i*j*k*l*0))", "!(a+a+(b*c*d*e*f*g*h*i*j*k*l*0))"}) {
    const std::string long_text = infix_to_postfix(line + "*" + tautology(line));
    const std::int32_t n = count_variables(long_text);
    const Observed long_line =
        observe(search_assignments, std::vector<std::int32_t>(static_cast<std::size_t>(n), 0),
                long_text, 0, n - 1);
    EXPECT_TRUE(long_line.flag) << line;
    EXPECT_EQ(long_line.error_lines, line[0] == '(' ? 1U : 0U) << line;
  }
}

// A disjunct searched after another has found a true assignment stops once it has passed every
// assignment before that one, and no sooner: here the two are true at one assignment each, the
// later disjunct's the one just before, which begins a block of lanes.
TEST_F(SearchDifferential, LaterDisjunctsStillFindAnEarlierAssignment) {
  constexpr int kLetters = 20;
  auto only_at = [](std::uint64_t index) {
    std::string term;
    for (int j = 0; j < kLetters; ++j) {
      const std::string letter(1, static_cast<char>('a' + j));
      term += (j == 0 ? "(" : "*") +
              (((index >> (kLetters - 1 - j)) & 1U) != 0 ? letter : "(!" + letter + ")");
    }
    return term + ")";
  };
  constexpr std::uint64_t kEarlier = 512 * 5;
  for (const std::string& pair : {only_at(kEarlier + 1) + "+" + only_at(kEarlier),
                                  only_at(kEarlier) + "+" + only_at(kEarlier + 1)}) {
    const std::string text = infix_to_postfix("(" + pair);  // "(" left open: first true counted
    const Observed o =
        observe(search_assignments, std::vector<std::int32_t>(kLetters, 0), text, 0, kLetters - 1);
    EXPECT_TRUE(o.flag) << pair;
    EXPECT_EQ(o.error_lines, kEarlier + 1) << pair;
  }
}

// Lines built to reach corners of the walk that random lines seldom reach.
TEST_F(SearchDifferential, AgreesOnCraftedLines) {
  const char* const kLines[] = {
      // With a=0 both values of b fail only at the leaves; then a=1 must see b open again, or
      // the first clause seems to need c and the line seems unsatisfiable.
      "((!a)+(!b)+c)*(!c)*(a+b+d)*(a+b+(!d))*(a+(!b)+d)*(a+(!b)+(!d))*e*f*g*h*i*j*k",
      "(((!a)+(!b)+c)*(!c)*(a+b+d)*(a+b+(!d))*(a+(!b)+d)*(a+(!b)+(!d))*e*f*g*h*i*j*k",
      // Over nine letters, blocks of one word leave a, b and c above the block. With a=0 the
      // second conjunct, no clause, fails at both values of b; a=1 must see b open again, or the
      // first one, (not b) when a=1, seems false and the line unsatisfiable.
      "((a*(!b))+((!a)*c))*(a+(b*(!b)))*(d+e+f+g+h+i)",
      "(((a*(!b))+((!a)*c))*(a+(b*(!b)))*(d+e+f+g+h+i)",
      // Roots that are no "and" and still split: a negated "or", disjunctions of CNFs, a
      // disjunct that is false.
      "!((a*b)+((!a)*c)+(d*(!e))+((!d)*f)+(g*h*i)+((!g)*(!h))+(j*(!k))+(!j)+(l*m)+(!l)+(!m))",
      "((a+b)*((!a)+c)*((!c)+(!b))*(d+e+f)*((!d)+g)*((!g)+h+i)*j*k*l*m)+(a*(!a))",
      "(((a+b)*((!a)+c)*((!c)+(!b))*(d+e+f)*((!d)+g)*((!g)+h+i)*j*k*l*m)+(a*(!a))",
      "(((a+b)*((!a)+(!b))*c*d*e*f*g*h*i*j*k*(!l))+((!a)*(!b)*l*m*(!c)*d*e*f*g*h*i*j*k)",
      // "not (a and b)" is the clause "(not a) or (not b)".
      "(!(a*b))*a*b*c*d*e*f*g*h*i*j*k*l*m",
      "(!((!a)*b))*(!a)*b*c*d*e*f*g*h*i*j*k*l*m",
      // Unclosed "(" tokens that copy an "and" feed it back into "and"s: a graph, not a tree,
      // which the analysis of conjuncts must walk once per instruction, not once per path.
      ("z*b*c*d*e*f(g*hh*i(**i(f*i(*a*i(*j*k*i(*a*i(*j*k**(g*h*l*!(f*i(*hh*i(**i(f*i(*a*i(*j*k*i("
       "*a*i(*j*k**(g*h*l*!(f*i(*a*i(*j*k*i(*a*i(**a*i(*j*k*i(*a*i(*j*k*(*n"),
      // The only true assignment is the last one, past every block.
      "(a*b*c*d*e*f*g*h*i*j*k*l*m*n",
      // Clauses and the unit clauses that make them unsatisfiable, nested either way.
      "(a+b)*(c+d)*(e+f)*(g+h)*(!a)*(!b)",
      "(!a)*((a+b)*((c+d)*((e+f)*((g+h)*(!b)))))",
      // A conjunct shared through an unclosed "(" that copies the value of the last operator.
      "(a+b*c+d*e*(f+g*h*i+j*k*l+m",
  };
  for (const char* line : kLines) {
    const std::int32_t n = count_variables(infix_to_postfix(line));
    expect_same(line, 0, 0, std::vector<std::int32_t>(static_cast<std::size_t>(n), 0));
  }
}

// Texts handed to the search directly, in forms the conversion never writes: digits run into
// letters, numbers of several digits, entries the caller fixed to other values than 0 and 1.
TEST_F(SearchDifferential, AgreesOnTextsTheConversionNeverWrites) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> values;
    std::int32_t current;
  };
  const Case kCases[] = {
      // A free letter after a digit, behind a fixed letter that comes first in the alphabet.
      {"a 1b * ( ", {1, 0}, 1},
      {"ab + c * ", {0, 0, 0}, 0},    // two letters run together
      {"a bc  * ( ", {1, 0, 0}, 1},   // the same, with a blank at every fourth byte
      {"a b * c + ", {10, 0, 0}, 1},  // a fixed entry read as the number 10
      {"a ! b + ", {-1, 0}, 1},       // a fixed entry written as "-1"
      {"10 a * ", {0}, 0},            // a number of two digits
      {"a b c d e f g h i j k + + + + + + + + + ( ", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
  };
  for (const Case& c : kCases) expect_same_text(c.text, c.text, 0, c.current, c.values);
}

// Lines the compiler folds, shares and rewrites: two spellings of one function side by side, their
// miters (unsatisfiable, then satisfiable or not after one node of one side changed), exclusive
// or in every spelling, and the same behind an unclosed "(" or with an operator short of
// operands, so that the error lines count every evaluation up to the first true one.
TEST_F(SearchDifferential, AgreesOnRewritesAndTheirMiters) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    std::mt19937_64 rng(seed * 2654435761U);
    const int letters = seed % 50 == 0 ? 14 : 1 + static_cast<int>(rng() % 10);
    const bool with_xor = seed % 3 != 0;
    const testing::Tree t =
        testing::random_tree(rng, letters, with_xor ? 12 : 40, with_xor ? 40 : 0);
    const std::string a = testing::write_tree(t, rng, false);
    const std::string b = testing::write_tree(t, rng, true);
    const std::string changed =
        testing::write_tree(testing::changed_once(t, rng, letters), rng, true);
    const std::string parity = testing::write_tree(testing::random_parity(rng, letters), rng, true);
    const std::string other = testing::write_tree(testing::random_parity(rng, letters), rng, true);
    const std::string lines[] = {
        testing::miter(a, b),
        testing::miter(b, changed),
        testing::miter(parity, other),
        "(" + b + ")+(" + parity + ")",
        "(" + a + ")*(" + b + ")*(" + parity + ")",
        // the parity of every letter but "a" against that of every letter: the "a"s cancel
        testing::miter(testing::exclusive_or(parity, "a"), other),
    };
    for (const std::string& plain : lines) {
      const std::string line = damage(rng, plain);
      const std::int32_t n = count_variables(infix_to_postfix(line));
      expect_same(line, seed, 0, std::vector<std::int32_t>(static_cast<std::size_t>(n), 0));
    }
  }
}

}  // namespace
}  // namespace satsweep
