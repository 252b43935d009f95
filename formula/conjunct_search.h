// The block search for a result that is an "and" of several conjuncts (conjunct_search.cpp).
#pragma once

#include <cstddef>
#include <vector>

#include "formula/program.h"
#include "formula/search.h"

namespace satsweep {

// Same outcome as the plain block search over `program`, whose result is the "and" of
// `conjuncts` (at least two), with exact evaluations: it accepts whole blocks only, so it finds
// the first true assignment whether or not that is asked for. Blocks hold W words of lanes.
template <std::size_t W>
SearchOutcome conjunct_search(const Program& program, const std::vector<Conjunct>& conjuncts);

}  // namespace satsweep
