// The result seen as a conjunction or a disjunction, and the variables renumbered for it
// (conjuncts.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formula/compile/program.h"

namespace satsweep {

// A conjunct of the result with the instructions that compute it (in program order), the
// register that holds it afterwards (negated when `negated`) and the variables it depends on
// (bit v for variable v). A clause, an "or" of variables and negated variables, has its literals
// as two masks instead of instructions.
struct Conjunct {
  std::vector<Instruction> code;
  std::uint32_t result = 0;
  bool negated = false;
  std::uint64_t support = 0;
  bool is_clause = false;
  std::uint64_t positive = 0;
  std::uint64_t negative = 0;
};

// The conjuncts of the result (one when the result is no "and" of several); "not (x or y)" is
// the "and" of "not x" and "not y". Empty when the program has more than 64 variables, is too
// large for the analysis to pay, or has conjuncts that share instructions. `spine`, when given,
// receives the "and" instructions at the root that bound the result, conjuncts shared or not.
std::vector<Conjunct> split_conjuncts(const Program& program,
                                      std::vector<std::size_t>* spine = nullptr);

// Renumbers the variables of a program and of its conjuncts so that the conjuncts are decided as
// early as possible in the search order: the lowest variables (the block's lanes) and then the
// first high ones cover as many conjuncts as a greedy choice can. That changes which assignment
// is found first, so it is only for a search that needs the verdict alone. The program's own list
// of clauses is dropped: the conjuncts are what the search reads now.
void renumber_variables(Program& program, std::vector<Conjunct>& conjuncts);

// The disjuncts of the result, each its own program over the same variables (its instructions,
// in program order): the result is true exactly where one of them is; "not (x and y)" is the "or"
// of "not x" and "not y". Empty when the result is no "or" of several, or when the disjuncts
// share so much that copying them would cost more than the program.
std::vector<Program> split_disjuncts(const Program& program);

}  // namespace satsweep
