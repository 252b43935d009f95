// One program's sweep run in pieces on one thread (slice_walk.cpp): the walk taken in order,
// piece by piece, each call going on from the first assignment the calls before had not passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formula/compile/conjuncts.h"
#include "formula/compile/program.h"
#include "formula/outcome.h"
#include "formula/sweep/block_eval.h"
#include "formula/sweep/sweep.h"

namespace satsweep {

class SliceWalk {
 public:
  // The sweep of `program` at `plan` (whose useful_before counts the whole walk's assignments),
  // in pieces that fix its first `slice_bits` high variables (at most as many as it has; 0 for
  // the whole walk as one piece). Where a budget ran out inside a piece, the walk goes on in
  // pieces limits::kResumeBits finer, from the first of them the sweep had not passed, until it
  // is back at the start of a whole piece. The program and conjuncts must outlive it.
  SliceWalk(const Program& program, const std::vector<Conjunct>& conjuncts, bool first_true,
            const SweepPlan& plan, std::int32_t slice_bits);
  SliceWalk(const SliceWalk&) = delete;  // its plan points at its own meter
  SliceWalk& operator=(const SliceWalk&) = delete;

  // Sweeps pieces within `budget`: the sweep's outcome once the pieces done settle it, or
  // nothing when the budget ran out first.
  std::optional<SearchOutcome> run(SweepBudget& budget);

  // Takes the walk's first `assignments` assignments, as far as they make whole finer pieces, as
  // known to hold no true one: what a sweep of the whole walk had passed when its budget ran out.
  void pass(std::uint64_t assignments);

  // How many of the walk's pieces that fix its first `bits` variables it has passed whole.
  std::uint64_t pieces_passed(std::int32_t bits) const {
    return position_ >> (program_.variables - bits);
  }

  // The share of the walk's assignments passed, 0 to 1.
  double done() const { return static_cast<double>(position_) / static_cast<double>(total_); }

  // The sweep's outcome, once the pieces done or passed settle it.
  const std::optional<SearchOutcome>& settled() const { return settled_; }

 private:
  std::uint64_t piece(std::int32_t bits) const;

  const Program& program_;
  const std::vector<Conjunct>& conjuncts_;
  bool first_true_;
  FloorMeter meter_;                    // one judgement of where pruning pays, for every piece
  std::unique_ptr<WalkTables> tables_;  // the conjunct walk's, made by the first piece
  SweepPlan plan_;
  std::uint64_t useful_before_;  // in the whole walk's assignments
  std::int32_t whole_bits_;      // the high variables a whole piece fixes
  std::int32_t fine_bits_;       // and a finer one
  std::uint64_t total_;          // the walk's assignments
  std::uint64_t position_ = 0;   // the assignments before it hold no true one
  std::optional<SearchOutcome> settled_;
};

}  // namespace satsweep
