// Texts over at most six variables, evaluated straight from the text in one pass
// (small_search.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "formula/compile/program.h"
#include "formula/outcome.h"

namespace satsweep {

struct SmallOutcome {
  SearchOutcome outcome;  // with exact evaluations
  std::uint64_t errors_per_evaluation = 0;
};

// The search for a text over at most six free variables, in one pass and without allocating.
// False, with nothing done, when the text is not one it takes (see small_search.cpp).
bool small_search(const std::string& text, const LetterVariables& letter_variable,
                  std::int32_t variables, SmallOutcome& out);

}  // namespace satsweep
