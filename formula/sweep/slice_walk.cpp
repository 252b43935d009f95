// Pieces taken in order, each starting where the ones before it ended, settle the walk at the
// first one found true, or at the last: all assignments before a piece are known to hold no true
// one, so its first true assignment is the walk's, counted from the piece's start.

#include "formula/sweep/slice_walk.h"

#include <algorithm>
#include <cassert>

#include "runtime/limits.h"

namespace satsweep {

SliceWalk::SliceWalk(const Program& program, const std::vector<Conjunct>& conjuncts,
                     bool first_true, const SweepPlan& plan, std::int32_t slice_bits)
    : program_(program),
      conjuncts_(conjuncts),
      first_true_(first_true),
      meter_(std::max(program.variables - plan.lane_bits(), 0),
             block_cost<1>(program.code) * plan.words, plan.floor_from),
      plan_(plan),
      useful_before_(plan.useful_before),
      whole_bits_(slice_bits),
      fine_bits_(std::min(slice_bits + limits::kResumeBits,
                          std::max(program.variables - plan.lane_bits(), slice_bits))),
      total_(saturating_power_of_two(program.variables)) {
  // Letters are the variables: an index of the walk always fits.
  assert(program.variables < 64);
  assert(slice_bits >= 0 &&
         (slice_bits == 0 || slice_bits <= program.variables - plan.lane_bits()));
  plan_.meter = &meter_;
  plan_.tables = &tables_;
}

std::uint64_t SliceWalk::piece(std::int32_t bits) const {
  return std::uint64_t{1} << (program_.variables - bits);
}

void SliceWalk::pass(std::uint64_t assignments) {
  const std::uint64_t fine = piece(fine_bits_);
  position_ = std::min(position_ + assignments / fine * fine, total_);
}

std::optional<SearchOutcome> SliceWalk::run(SweepBudget& budget) {
  if (program_.constant) settled_ = constant_outcome(program_);
  while (!settled_) {
    if (position_ >= total_) {
      settled_ = SearchOutcome{false, total_};
      break;
    }
    // A piece that begins where a true assignment is of no use ends the walk.
    if (position_ >= useful_before_) {
      settled_ = SearchOutcome{false, position_};
      break;
    }
    const std::int32_t bits = position_ % piece(whole_bits_) == 0 ? whole_bits_ : fine_bits_;
    plan_.slice = {bits, position_ >> (program_.variables - bits)};
    plan_.useful_before = useful_before_ == UINT64_MAX ? UINT64_MAX : useful_before_ - position_;
    const std::optional<SearchOutcome> swept =
        sweep(program_, conjuncts_, first_true_, plan_, budget);
    if (!swept) {
      pass(budget.passed);
      return std::nullopt;
    }
    if (swept->found) {
      settled_ = SearchOutcome{true, position_ + swept->evaluations};
      break;
    }
    position_ += piece(bits);
  }
  return settled_;
}

}  // namespace satsweep
