// The formula engine: everything that is done to one formula line. This header is the engine's
// public face, and the map below its index.
//
// A formula line is turned into postfix text, its distinct letters are counted and the
// assignments of 0 and 1 to them are searched until one makes the formula true. By stage:
//
//   text/        the line as text
//     postfix.cpp          the line converted to postfix
//     evaluate.cpp         one assignment: substitution and stack evaluation
//     one_at_a_time.h/cpp  the reference search: every assignment substituted and evaluated
//     characters.h         letters, digits and operators, read the same way by every stage
//   compile/     the text compiled once for all assignments
//     program.h/cpp        the flat program of word-wide instructions, and its compiler
//     structure.h/cpp      on the way, the text's structure in canonical form
//     conjuncts.h/cpp      the result seen as a conjunction or a disjunction; variables renumbered
//   sweep/       the assignments walked in blocks of 64 to 512 lanes (the sweep)
//     sweep.h/cpp          the plan, the budget and the block walk
//     conjunct_walk.cpp    the same walk for a conjunction, conjunct by conjunct
//     block_eval.h, block_registers.h, lanes.h   the block interpreter, its registers and lanes
//     small_search.h/cpp   texts over at most six variables, evaluated straight from the text
//     shared_search.h/cpp  one sweep cut into slices for idle threads; slice_outcomes.h
//     slice_walk.h/cpp     one sweep cut into slices taken in turns on one thread
//   learn/       clause learning, for what the sweep cannot prune
//     learning_search.h/cpp  the search, run whole or in turns, and the first true assignment
//     encode.h/cpp         the program as clauses
//     solver.h/cpp         the solver, quiet and stopped by a deadline or a cancel flag
//     equivalence_sweep.h/cpp  a miter's equal gates proved and merged before the search
//     gate_graph.h/cpp     the program as hashed "and" and xor gates, and back to a program
//     signatures.h/cpp     the gates' values on random assignments, and their classes
//     cut_simulation.h/cpp two gates compared on every value of the cut their cones meet at
//   search.h/cpp the policy: search_assignments, and which search decides a program
//   outcome.h    what a search settles, and the saturating counts it is kept in
//
// Beside the engine, shared with the driver: runtime/ holds the error line's buffered writer
// (error_line.h), the work threads offer to idle ones (shared_work.h) and the table of limits
// (limits.h).
//
// Binding of letters: entry k of a values vector binds the k-th distinct letter of the text in
// alphabetical order. Search order: entry 0 is the most significant digit, 0 before 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace satsweep {

// --- text/postfix.cpp ----------------------------------------------------------------------------

// Converts a formula line to postfix text: every token one byte followed by one space.
// Operands ("a".."z", "0", "1") keep their order; "+" and "*" share one rank and group from the
// left; "!" reaches to the end of its parenthesised group; a "(" still open at the end of the line
// becomes a "(" token; a ")" with no "(" open emits the operator stack and is passed over; every
// other byte is dropped. Never fails.
std::string infix_to_postfix(const std::string& line);

// --- text/evaluate.cpp ---------------------------------------------------------------------------

// Number of distinct letters "a".."z" in `text` (0 to 26).
std::int32_t count_variables(const std::string& text);

// Writes entry k of `values` over every occurrence of the k-th distinct letter (alphabetical
// order) of `text`, in place. Letters beyond the vector's length are left as they are.
void substitute_values(std::vector<std::int32_t> values, std::string& text);

// Evaluates substituted postfix text with a stack of truth values. Writes the error line once for
// every character it does not know (each such character pushes the result of the operator applied
// last, 0 before any), and once for an operator that finds too few operands, which ends the
// evaluation with false. The empty text gives false.
bool evaluate_postfix(std::string text);

// "Exists" for true, "Not Exists" for false.
std::string verdict_text(bool flag);

// --- search.cpp ----------------------------------------------------------------------------------

// Sets `flag` when some assignment of the entries `current`..`last` of `values` (the entries
// before `current` kept as given) makes `text` true, trying them in search order. Writes exactly
// the error lines that evaluating every assignment up to the first true one writes. Does nothing
// when `flag` is already set.
void search_assignments(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                        std::int32_t last, bool& flag);

// A search with the contract of search_assignments: the program's, the reference, or a
// benchmark's stand-in.
using AssignmentSearch = void (*)(std::vector<std::int32_t> values, std::string text,
                                  std::int32_t current, std::int32_t last, bool& flag);

}  // namespace satsweep
