// One program's sweep shared with idle threads, the learning search beside it
// (shared_search.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <vector>

#include "formula/compile/conjuncts.h"
#include "formula/compile/program.h"
#include "formula/outcome.h"
#include "formula/sweep/sweep.h"

namespace satsweep {

class LearningRun;
class SharedWork;

// Where a search on one thread left off when it hands the rest over: the slices before
// `first_slice` hold no true assignment, and the learning search goes on from `learning` (made
// with `learning_cancel` as its flag), when given, with all it has learnt.
struct SharedStart {
  std::size_t first_slice = 0;
  LearningRun* learning = nullptr;
  std::atomic<bool>* learning_cancel = nullptr;
};

// Whether the sweep of `program` can be cut into slices for several threads: enough high
// variables, and registers small enough to be built once per slice.
bool worth_sharing(const Program& program, const SweepPlan& plan);

// The same outcome as the sweep of `program` without a budget, or the learning search: the sweep
// cut into slices of its first high variables and the learning search (given `learning_time`)
// beside it, run as the tasks of one offer on `work`; the first to settle the outcome cancels the
// rest. The slices fix the walk's first limits::kSliceBits variables, wherever it starts.
SearchOutcome shared_search(const Program& program, const std::vector<Conjunct>& conjuncts,
                            bool first_true, const SweepPlan& plan, SharedWork& work,
                            std::chrono::nanoseconds learning_time, const SharedStart& start = {});

}  // namespace satsweep
