// Which search decides a compiled program, and what it may spend (search.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formula/compile/program.h"
#include "formula/outcome.h"
#include "formula/sweep/sweep.h"

namespace satsweep {

// What the searches may spend, and the tests' seam into how they run. Every field left at its
// default lets the policy choose from the program and the table of limits (runtime/limits.h).
// Which searches decide a program once the first sweep's budget has run out.
enum class Searches {
  kTakingTurns,    // the learning search and the sweep in turns, the first to settle it
  kSweepAlone,     // the sweep, to its end (for the benchmarks)
  kLearningAlone,  // the learning search, from the start (for the benchmarks)
};

struct SearchOptions {
  // Words of lanes per block: 1, 2, 4 or 8; 0 for block_words_for(program).
  std::size_t words = 0;
  // Instruction-words the sweep may evaluate before it hands the program to the learning search;
  // 0 for limits::kSweepBudget, or no budget where the plain sweep costs less than
  // limits::kUnbudgetedSweep.
  std::uint64_t budget = 0;
  // The depth of the walk from which subtrees are swept block by block; -1 lets the walk judge
  // where pruning stops paying.
  std::int32_t floor_from = -1;
  // On one thread, the first turn of the learning search and of the sweep, doubled at every
  // round; 0 for limits::kFirstTurn. Beside the shared sweep's slices, the time the learning
  // search is given; 0 for a limits::kLearningShare of the plain sweep's estimate, and
  // limits::kMinLearningTime at least.
  std::chrono::nanoseconds learning_time{0};
  // Beside threads that may help, what the learning search has on its line's own thread before
  // a thread that waits takes slices of the rest; negative for limits::kSoloLearning.
  std::chrono::nanoseconds solo_learning{-1};
  Searches searches = Searches::kTakingTurns;
};

// Searches every assignment of the program's variables. With `first_true` the outcome counts the
// evaluations exactly; without it the search only settles whether some assignment is true and may
// stop at any true one (and may renumber the program's variables to get there sooner).
SearchOutcome search_program(Program& program, bool first_true, const SearchOptions& options = {});

// search_assignments (formula.h) with `options` for every program it searches.
void search_assignments_with(const SearchOptions& options, std::vector<std::int32_t> values,
                             std::string text, std::int32_t current, std::int32_t last, bool& flag);

}  // namespace satsweep
