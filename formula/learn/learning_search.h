// A program decided by clause learning over a Tseitin encoding of it (learning_search.cpp), for
// what the sweep cannot prune.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "formula/compile/program.h"
#include "formula/outcome.h"

namespace satsweep {

// Decides a program (not too_large) by clause learning. `found` is exact. With `first_true`,
// evaluations is exact too: 1 + the index of the first true assignment in search order, or
// 2^variables (saturated) when none is true, from at most variables + 1 solver calls; without it
// it is 1 + the index of some true assignment. The variables are never renumbered. When `cancel`
// is given and becomes true, the search stops soon and its outcome means nothing.
SearchOutcome learning_search(const Program& program, bool first_true,
                              const std::atomic<bool>* cancel = nullptr);

// The learning search given `limit` of time: its outcome, or nothing when the time ran out first
// (or `cancel`, when given, became true).
std::optional<SearchOutcome> learning_search_for(const Program& program, bool first_true,
                                                 std::chrono::nanoseconds limit,
                                                 const std::atomic<bool>* cancel = nullptr);

}  // namespace satsweep
