// A compiled program searched block by block over its variables.
//
// The high variables are walked depth first, 0 before 1, so blocks come in increasing assignment
// order. At every inner node of that walk the program is evaluated in three-valued logic with the
// unfixed high variables open:
//   - a lane whose `hi` bit is clear is false for every value of the open variables, so a node
//     with no `hi` lane holds no true assignment and its whole subtree is skipped (its
//     assignments still count as evaluations);
//   - a lane whose `lo` bit is set is true for every value of the open variables, in particular
//     for all of them 0, the first assignment of the subtree in that lane. When only the verdict
//     matters, that settles the search. When the first true assignment is wanted it is that lane
//     with the open variables 0 only if every earlier lane has a clear `hi` bit.
// Otherwise the walk goes one variable deeper; with every high variable fixed the block is
// evaluated in plain two-valued logic and its first true lane is the answer. Where the
// three-valued evaluations at a depth have cost more than plain blocks would have, the subtrees
// there are swept block after block instead (see FloorMeter).

#include "formula/sweep/sweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <optional>

#include "formula/sweep/block_eval.h"
#include "formula/sweep/block_registers.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

template <std::size_t W>
class BlockWalk {
 public:
  BlockWalk(const Program& program, bool first_true, const SweepPlan& plan, SweepBudget& budget)
      : program_(program),
        first_true_(first_true),
        regs_(program),
        budget_(budget),
        own_meter_(regs_.high, block_cost<W>(program.code), plan.floor_from),
        meter_(plan.meter != nullptr ? *plan.meter : own_meter_),
        slice_(plan.slice),
        useful_before_(plan.useful_before) {
    assert(meter_.depths() == regs_.high);  // a plan's meter is made for its program
  }
  // A slice's prefix stays fixed: the walk starts below it.
  std::optional<SearchOutcome> run() {
    for (std::int32_t v = 0; v < slice_.bits; ++v) {
      const Word value = slice_.value(v) ? kAllOnes : Word{0};
      regs_.set_high(v, value, value);
    }
    visit(slice_.bits);
    if (budget_.exhausted()) {
      budget_.passed = outcome_.found ? 0 : outcome_.evaluations;
      return std::nullopt;
    }
    return outcome_;
  }

 private:
  bool visit(std::int32_t depth);
  bool node(std::int32_t depth);
  bool leaf();

  const Program& program_;
  bool first_true_;
  BlockRegisters<W> regs_;
  SweepBudget& budget_;
  FloorMeter own_meter_;
  FloorMeter& meter_;  // own_meter_, or the plan's
  SweepSlice slice_;
  std::uint64_t useful_before_;
  SearchOutcome outcome_;
};

template <std::size_t W>
bool BlockWalk<W>::leaf() {
  std::array<Word, W> value{};
  budget_.spend(block_cost<W>(program_.code));
  const bool evaluated = run_two_valued<W>(program_.code, regs_.two.data());
  if (evaluated) regs_.two_valued(program_.result, program_.result_negated, value.data());
  const std::int64_t lane = evaluated ? regs_.first_lane(value.data()) : -1;
  if (lane < 0) {
    outcome_.evaluations += regs_.subtree_assignments(regs_.high);
    return budget_.exhausted();
  }
  outcome_.found = true;
  outcome_.evaluations += static_cast<std::uint64_t>(lane) + 1;
  return true;
}

// True when the search is over: a true assignment found, or the budget spent.
template <std::size_t W>
bool BlockWalk<W>::visit(std::int32_t depth) {
  if (outcome_.evaluations >= useful_before_) return true;
  if (depth == regs_.high) return leaf();
  if (meter_.evaluate_plainly(depth)) {
    return evaluate_blocks<W>(program_, regs_, depth, budget_, outcome_) || budget_.exhausted();
  }
  const std::uint64_t before = budget_.left;
  const bool over = node(depth);
  meter_.record(depth, before - budget_.left);
  return over;
}

// Depth is bounded by the number of variables, not by the formula.
template <std::size_t W>
bool BlockWalk<W>::node(std::int32_t depth) {
  for (std::int32_t v = depth; v < regs_.high; ++v) regs_.set_high(v, 0, kAllOnes);
  std::array<Word, W> lo{}, hi{};
  budget_.spend(limits::kThreeValuedCost * block_cost<W>(program_.code));
  if (budget_.exhausted()) return true;
  const bool evaluated = run_three_valued<W>(program_.code, regs_.three.data());
  if (evaluated) {
    regs_.lo(program_.result, program_.result_negated, lo.data());
    regs_.hi(program_.result, program_.result_negated, hi.data());
  }
  const std::int64_t maybe = evaluated ? regs_.first_lane(hi.data()) : -1;
  if (maybe < 0) {
    outcome_.evaluations += regs_.subtree_assignments(depth);
    return false;
  }
  const std::int64_t surely = regs_.first_lane(lo.data());
  if (surely >= 0 && (!first_true_ || surely == maybe)) {
    outcome_.found = true;
    outcome_.evaluations += static_cast<std::uint64_t>(surely) + 1;
    return true;
  }
  for (Word value : {Word{0}, kAllOnes}) {
    regs_.set_high(depth, value, value);
    if (visit(depth + 1)) return true;
  }
  return false;
}

template <std::size_t W>
std::optional<SearchOutcome> sweep_at_width(const Program& program,
                                            const std::vector<Conjunct>& conjuncts, bool first_true,
                                            const SweepPlan& plan, SweepBudget& budget) {
  if (conjuncts.size() >= 2) return walk_conjuncts<W>(program, conjuncts, plan, budget);
  return BlockWalk<W>(program, first_true, plan, budget).run();
}

}  // namespace

std::size_t block_words_for(const Program& program) {
  int k = std::clamp(program.variables - 6, 0, limits::kMaxWordsLog2);
  while (k > 0 &&
         std::size_t{program.registers} * (std::size_t{16} << k) > limits::kRegisterBudget) {
    --k;
  }
  return std::size_t{1} << k;
}

std::optional<SearchOutcome> sweep(const Program& program, const std::vector<Conjunct>& conjuncts,
                                   bool first_true, const SweepPlan& plan, SweepBudget& budget) {
  if (program.constant) return constant_outcome(program);
  switch (plan.words) {
    case 1:
      return sweep_at_width<1>(program, conjuncts, first_true, plan, budget);
    case 2:
      return sweep_at_width<2>(program, conjuncts, first_true, plan, budget);
    case 4:
      return sweep_at_width<4>(program, conjuncts, first_true, plan, budget);
    default:
      assert(plan.words == 8);  // the widths the sweep is built for
      return sweep_at_width<8>(program, conjuncts, first_true, plan, budget);
  }
}

}  // namespace satsweep
