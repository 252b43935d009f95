// The search's inner layers, below search_assignments (formula.h).
//
//   program.cpp, conjuncts.cpp   the text compiled to a program, the program seen as a conjunction
//   block_search.cpp    a compiled program searched block by block, pruned on three-valued
//                       evaluation of partial assignments
//   conjunct_search.cpp the same walk for a conjunction, conjunct by conjunct
//   block_unpruned.cpp  every block evaluated, for comparison
//   small_search.cpp    texts over at most six variables, evaluated straight from the text
//   search_one_at_a_time.cpp   substitution and evaluation of every assignment in turn
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formula/program.h"

namespace satsweep {

struct SearchOutcome {
  bool found = false;
  // Assignments the one-at-a-time search evaluates: up to and including the first true one, or
  // all of them. Exact only when the search was asked for the first true assignment.
  std::uint64_t evaluations = 0;
};

// Searches every assignment of the program's variables. With `first_true` the outcome counts the
// evaluations exactly; without it the search only settles whether some assignment is true and may
// stop at any true one (and may renumber the program's variables to get there sooner).
SearchOutcome block_search(Program& program, bool first_true);

struct SmallOutcome {
  SearchOutcome outcome;  // with exact evaluations
  std::uint64_t errors_per_evaluation = 0;
};

// The search for a text over at most six free variables, in one pass and without allocating.
// False, with nothing done, when the text is not one it takes (see small_search.cpp).
bool small_search(const std::string& text, const LetterVariables& letter_variable,
                  std::int32_t variables, SmallOutcome& out);

// Every assignment evaluated 512 lanes at a time, in order, with no pruning; stops at the first
// true lane. A baseline for benchmarks.
bool search_unpruned(const std::string& postfix);

// The plain search: every complete assignment substituted into a copy of the text and evaluated
// on its own. Same contract as search_assignments.
void search_one_at_a_time(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                          std::int32_t last, bool& flag);

// a * b, or the largest value when it does not fit.
inline std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  return (b != 0 && a > UINT64_MAX / b) ? UINT64_MAX : a * b;
}

// 2^k, or the largest value when it does not fit.
inline std::uint64_t saturating_power_of_two(std::int64_t k) {
  return k >= 64 ? UINT64_MAX : std::uint64_t{1} << k;
}

}  // namespace satsweep
