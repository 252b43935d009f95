// The proofs of equivalence on miters of several outputs whose sides differ on a few inputs only,
// against the sweep alone.
//
// On a miter of equal sides a wrong merge changes nothing that can be seen: the miter folds to
// false either way. Here one side is wrong on so few inputs that it agrees with the other on
// every random assignment of the signatures, so each of its wrong gates is a candidate that only
// a proof tells apart; merged all the same, it folds a satisfiable miter to false or moves its
// first true assignment. Each line is searched for its verdict and, behind a "(" left open, for
// its first true assignment, whose index the error lines show.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formula/compile/program.h"
#include "formula/learn/equivalence_sweep.h"
#include "formula/learn/learning_search.h"
#include "formula/search.h"
#include "tests/support/circuit_lines.h"
#include "tests/support/compiled_line.h"

namespace satsweep {
namespace {

using test::Comparison;
using test::Operands;

// An adder's ripple carries against its lookahead ones, compared on the carry out and every sum
// bit; the ripple's carry out is cleared where both operands are all ones.
std::string adder_wrong_where_all_ones(int bits) {
  const Operands ops{bits};
  std::vector<std::string> ripple = test::ripple_carries(ops);
  std::string all_ones = test::both(ops.a(0), ops.b(0));
  for (int i = 1; i < bits; ++i) all_ones = test::both(all_ones, test::both(ops.a(i), ops.b(i)));
  ripple.back() = test::both(ripple.back(), test::negation(all_ones));
  return test::miter_of(test::adder_outputs(ops, ripple),
                        test::adder_outputs(ops, test::lookahead_carries(ops)));
}

// The comparison from the bottom against the one from the top, on "a > b" and "a < b".
std::string comparator_miter(const Operands& ops, const Comparison& top) {
  const Comparison bottom = test::compare_from_bottom(ops);
  return test::miter_of({bottom.greater, bottom.less}, {top.greater, top.less});
}

// The top's "less" at bit 0 forgets a's 0: it also holds where the operands are equal and odd.
std::string comparator_wrong_where_equal_and_odd(int bits) {
  const Operands ops{bits};
  return comparator_miter(ops, test::compare_from_top(ops, ops.b(0)));
}

// The exclusive or of the letters, balanced, so that its text stays short.
std::string parity_of(std::vector<std::string> xs) {
  while (xs.size() > 1) {
    std::vector<std::string> pairs;
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
      pairs.push_back(test::differs(xs[i], xs[i + 1]));
    if (xs.size() % 2 != 0) pairs.push_back(xs.back());
    xs = std::move(pairs);
  }
  return xs.front();
}

// The top's "less" at bit 0 is flipped where every one of `checks` parity checks of random
// letters takes its value at a planted assignment (a's top bit 1, b's 0, so that the sides
// differ there): a linear system that about 2^-checks of the assignments satisfy, which clause
// learning solves only by search. The proof of the wrong gate runs out of conflicts before it
// finds one of them.
std::string comparator_wrong_where_checks_hold(int bits, int checks) {
  const Operands ops{bits};
  const int letters = 2 * bits;
  std::mt19937_64 planting(99);
  std::vector<bool> planted(static_cast<std::size_t>(letters));
  for (std::size_t i = 0; i < planted.size(); ++i) planted[i] = planting() % 2 != 0;
  planted[static_cast<std::size_t>(bits - 1)] = true;
  planted[static_cast<std::size_t>(letters - 1)] = false;
  std::mt19937_64 rng(7);
  std::string all_hold;
  for (int made = 0; made < checks;) {
    std::vector<std::string> xs;
    bool value = false;
    for (int i = 0; i < letters; ++i) {
      if (rng() % 2 == 0) continue;
      xs.push_back(Operands::letter(i));
      value = value != planted[static_cast<std::size_t>(i)];
    }
    if (xs.size() < 2) continue;
    const std::string parity = parity_of(xs);
    const std::string check = value ? parity : test::negation(parity);
    all_hold = all_hold.empty() ? check : test::both(all_hold, check);
    ++made;
  }
  return comparator_miter(ops, test::compare_from_top(ops, "", all_hold));
}

struct MiterCase {
  const char* name;
  std::string line;
};

// The name stands for the case where a test is listed; its line runs to thousands of bytes.
void PrintTo(const MiterCase& c, std::ostream* os) { *os << c.name; }

class UnequalMiter : public ::testing::TestWithParam<MiterCase> {};

TEST_P(UnequalMiter, ProofsAgreeWithTheSweepAlone) {
  for (const bool open : {false, true}) {
    const std::string line = open ? "(" + GetParam().line : GetParam().line;
    const Program program = test::compile_line(line);
    ASSERT_TRUE(EquivalenceSweep::pays_for(program)) << "the proofs no longer run: open " << open;
    const bool first_true = program.errors_per_evaluation > 0;
    ASSERT_EQ(first_true, open);
    Program swept = program;
    SearchOptions sweep_alone;
    sweep_alone.searches = Searches::kSweepAlone;
    const SearchOutcome want = search_program(swept, first_true, sweep_alone);
    ASSERT_TRUE(want.found) << "the miter is no longer satisfiable";
    const SearchOutcome got = learning_search(program, first_true);
    EXPECT_EQ(got.found, want.found) << "open " << open;
    if (first_true) {
      EXPECT_EQ(got.evaluations * program.errors_per_evaluation,
                want.evaluations * program.errors_per_evaluation)
          << "error lines";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    OneSideWrong, UnequalMiter,
    ::testing::Values(
        MiterCase{"AdderWhereBothAreAllOnes", adder_wrong_where_all_ones(8)},
        MiterCase{"Comparator10WhereEqualAndOdd", comparator_wrong_where_equal_and_odd(10)},
        MiterCase{"Comparator12WhereEqualAndOdd", comparator_wrong_where_equal_and_odd(12)},
        MiterCase{"Comparator10WhereChecksHold", comparator_wrong_where_checks_hold(10, 16)},
        MiterCase{"Comparator12WhereChecksHold", comparator_wrong_where_checks_hold(12, 18)}),
    [](const ::testing::TestParamInfo<MiterCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace satsweep
