// A compiled program as clauses for the learning solver (encode.cpp).
#pragma once

#include "formula/compile/program.h"
#include "formula/learn/solver.h"

namespace satsweep {

// Adds to `solver` clauses that hold exactly when the program's result is true: their models,
// read on solver variables 1..program.variables (program variable k is solver variable k + 1),
// are the program's true assignments. Solver variables above those are the encoding's own.
void encode_program(const Program& program, Solver& solver);

}  // namespace satsweep
