// One program's sweep run in pieces on one thread (slice_walk.cpp): the walk cut at its first
// high variables into slices taken in order, each piece going on from the first slice not done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formula/compile/conjuncts.h"
#include "formula/compile/program.h"
#include "formula/outcome.h"
#include "formula/sweep/block_eval.h"
#include "formula/sweep/slice_outcomes.h"
#include "formula/sweep/sweep.h"

namespace satsweep {

class SliceWalk {
 public:
  // The sweep of `program` at `plan` (whose useful_before counts the whole walk's assignments),
  // cut at its first `slice_bits` high variables (at most as many as it has; 0 for the whole walk
  // as one slice). The program and conjuncts must outlive
  // it.
  SliceWalk(const Program& program, const std::vector<Conjunct>& conjuncts, bool first_true,
            const SweepPlan& plan, std::int32_t slice_bits);
  SliceWalk(const SliceWalk&) = delete;  // its plan points at its own meter
  SliceWalk& operator=(const SliceWalk&) = delete;

  // Sweeps slices within `budget`: the sweep's outcome once the slices done settle it, or nothing
  // when the budget ran out first. A slice the budget ran out in is swept again from its start by
  // the next call, so a call must be given more than the last one for the walk to go on.
  std::optional<SearchOutcome> run(SweepBudget& budget);

  // Takes the slices that lie wholly within the walk's first `assignments` assignments as known
  // to hold no true one: what a sweep of the whole walk had passed when its budget ran out.
  void pass(std::uint64_t assignments);

  // The share of the walk's slices done or passed, 0 to 1.
  double done() const { return static_cast<double>(next_) / static_cast<double>(slices_); }

  // The sweep's outcome, once the slices done or passed settle it.
  const std::optional<SearchOutcome>& settled() const { return settled_; }

 private:
  const Program& program_;
  const std::vector<Conjunct>& conjuncts_;
  bool first_true_;
  FloorMeter meter_;  // one judgement of where pruning pays, for every slice
  SweepPlan plan_;
  std::uint64_t useful_before_;  // in the whole walk's assignments
  std::size_t slices_;
  std::size_t next_ = 0;  // the first slice not done
  SliceOutcomes outcomes_;
  std::optional<SearchOutcome> settled_;
};

}  // namespace satsweep
