// Slices taken in order settle the walk at the first one found true, or at the last: the
// outcomes are counted as the whole walk counts them (slice_outcomes.h).

#include "formula/sweep/slice_walk.h"

#include <algorithm>
#include <cassert>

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
      slices_(std::size_t{1} << slice_bits),
      outcomes_(slices_, saturating_power_of_two(program.variables - slice_bits), program.variables,
                first_true) {
  assert(slice_bits >= 0 &&
         (slice_bits == 0 || slice_bits <= program.variables - plan.lane_bits()));
  plan_.slice.bits = slice_bits;
  plan_.meter = &meter_;
}

void SliceWalk::pass(std::uint64_t assignments) {
  const std::uint64_t per_slice = saturating_power_of_two(program_.variables - plan_.slice.bits);
  while (!settled_ && next_ < slices_ && (next_ + 1) <= assignments / per_slice) {
    settled_ = outcomes_.record(next_++, SearchOutcome{false, per_slice});
  }
}

std::optional<SearchOutcome> SliceWalk::run(SweepBudget& budget) {
  if (program_.constant) settled_ = constant_outcome(program_);
  const std::uint64_t per_slice = saturating_power_of_two(program_.variables - plan_.slice.bits);
  while (!settled_ && next_ < slices_) {
    // A slice that begins where a true assignment is of no use ends the walk.
    const std::uint64_t start = saturating_multiply(next_, per_slice);
    if (start >= useful_before_) {
      settled_ = SearchOutcome{false, start};
      break;
    }
    plan_.useful_before = useful_before_ == UINT64_MAX ? UINT64_MAX : useful_before_ - start;
    plan_.slice.prefix = next_;
    const std::optional<SearchOutcome> swept =
        sweep(program_, conjuncts_, first_true_, plan_, budget);
    if (!swept) return std::nullopt;
    settled_ = outcomes_.record(next_++, *swept);
  }
  return settled_;
}

}  // namespace satsweep
