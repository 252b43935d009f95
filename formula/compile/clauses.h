// A text that is a plain conjunction of clauses, read and written without the general compiler
// (clauses.cpp).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "formula/compile/program.h"

namespace satsweep {

// Whether the text is a plain CNF: an "and" of clauses of at least two literals each, every
// literal a free letter under some "!"s, no letter twice in a clause, and nothing else (no
// constant, no unknown character). A single clause or literal counts. The structure cannot change
// such a text: there is no negation to push, no exclusive or, no x*x or x*!x and no constant to
// fold. A text of more operands than the structure takes may be called no plain CNF.
// `clauses` receives the clauses of an "and" of two or more, in the order the "and"s take them;
// it is left empty for a single clause, and when the clauses would make a program of more than
// `most_instructions`.
bool read_plain_cnf(std::string_view text, const LetterVariables& letter_variable,
                    std::vector<ClauseMasks>& clauses, std::size_t most_instructions);

// The program of an "and" of clauses over `variables`: each clause's "or" in one temporary, taken
// into the result by an "and". It is the program the compiler writes for the text, and it keeps
// the clauses, so that the analysis of the root need not find them again. No clause may hold a
// variable twice, as none that read_plain_cnf takes does.
Program program_of_clauses(std::vector<ClauseMasks> clauses, std::int32_t variables);

}  // namespace satsweep
