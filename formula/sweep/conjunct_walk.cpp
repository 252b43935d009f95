// The block search over a conjunction, evaluating only what the last fixed variable changed.
//
// The high variables are walked depth first, 0 before 1, as in the plain block search. Each node
// keeps `live`: the lanes that no conjunct has ruled out yet. A conjunct is evaluated in
// three-valued logic at the root and again whenever one of its high variables is fixed; a lane
// whose `hi` bit it clears is false for every value of the still open variables, since the result
// is the "and" of the conjuncts, so narrowing `live` by it is sound. Conjuncts the fixed variable
// does not touch cannot change, so they are not evaluated again. With every high variable fixed,
// each conjunct has been evaluated with all of its variables fixed, so `live` is then exactly the
// set of true lanes of the block.
//
// A clause needs no evaluation: while one of its high variables is open it may be true in every
// lane, so it narrows nothing; once its last one is fixed, it is either true in every lane (a high
// literal holds) or it is the "or" of its lane literals, a pattern known before the walk starts.
//
// Only whole blocks are accepted, so the same walk serves a search for the first true assignment
// and a search for the verdict. Where narrowing has cost more than plain blocks would have, the
// subtrees at that depth are swept block after block over the whole program instead (FloorMeter).

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formula/sweep/block_eval.h"
#include "formula/sweep/block_registers.h"
#include "formula/sweep/sweep.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

// What every walk of one program's conjuncts at W words sets up alike, made once for all the
// pieces of a sweep run in pieces (SweepPlan::tables). Per high variable: the other conjuncts
// holding it, and the clauses whose last one it is, those of high literals alone apart from the
// rest (each one array cut by depth: `completed_first[d]` to `completed_first[d + 1]`; the
// clauses without high variables are at the end of `completed`).
template <std::size_t W>
struct ConjunctTables final : WalkTables {
  // A clause with its high literals as masks and the "or" of its lane literals.
  struct Clause {
    std::uint64_t positive;
    std::uint64_t negative;
    std::array<Word, W> lanes;
  };

  ConjunctTables(const std::vector<Conjunct>& conjuncts, const BlockRegisters<W>& regs);

  std::vector<std::vector<std::uint32_t>> touched;
  std::vector<Clause> completed;
  std::vector<std::uint32_t> completed_first;
  std::vector<ClauseMasks> high_only;
  std::vector<std::uint32_t> high_only_first;

 private:
  Clause clause_of(const Conjunct& c, const BlockRegisters<W>& regs) const;
  void add_clauses(const std::vector<Conjunct>& conjuncts, const BlockRegisters<W>& regs);
};

template <std::size_t W>
class ConjunctWalk {
 public:
  ConjunctWalk(const Program& program, const std::vector<Conjunct>& conjuncts,
               const SweepPlan& plan, SweepBudget& budget);
  std::optional<SearchOutcome> run();

 private:
  using Tables = ConjunctTables<W>;
  using Clause = typename Tables::Clause;

  static const Tables& tables_for(const std::vector<Conjunct>& conjuncts,
                                  const BlockRegisters<W>& regs, const SweepPlan& plan,
                                  std::unique_ptr<Tables>& own);
  void narrow(const Conjunct& c, Word* live);
  void narrow(const Clause& c, Word* live) const;
  void narrow_at(std::int32_t depth, Word* live);
  bool visit(std::int32_t depth);
  bool node(std::int32_t depth);
  bool fix(std::int32_t depth, Word value);
  bool enter_slice();
  Word* live_at(std::int32_t depth) { return live_.data() + static_cast<std::size_t>(depth) * W; }

  const Program& program_;
  const std::vector<Conjunct>& conjuncts_;
  BlockRegisters<W> regs_;
  SweepBudget& budget_;
  FloorMeter own_meter_;
  FloorMeter& meter_;  // own_meter_, or the plan's
  SweepSlice slice_;
  std::uint64_t useful_before_;
  std::unique_ptr<Tables> own_tables_;
  const Tables& tables_;        // own_tables_, or the plan's
  std::uint64_t assigned_ = 0;  // bit v: the value of fixed high variable v
  std::vector<Word> live_;      // live lanes at each depth, W words each
  SearchOutcome outcome_;
};

template <std::size_t W>
ConjunctWalk<W>::ConjunctWalk(const Program& program, const std::vector<Conjunct>& conjuncts,
                              const SweepPlan& plan, SweepBudget& budget)
    : program_(program),
      conjuncts_(conjuncts),
      regs_(program),
      budget_(budget),
      own_meter_(regs_.high, block_cost<W>(program.code), plan.floor_from),
      meter_(plan.meter != nullptr ? *plan.meter : own_meter_),
      slice_(plan.slice),
      useful_before_(plan.useful_before),
      tables_(tables_for(conjuncts, regs_, plan, own_tables_)),
      live_(static_cast<std::size_t>(regs_.high + 1) * W) {
  assert(meter_.depths() == regs_.high);  // a plan's meter is made for its program
}

// The plan's tables, made into it by the first walk that has none; its own without a plan's.
template <std::size_t W>
const ConjunctTables<W>& ConjunctWalk<W>::tables_for(const std::vector<Conjunct>& conjuncts,
                                                     const BlockRegisters<W>& regs,
                                                     const SweepPlan& plan,
                                                     std::unique_ptr<Tables>& own) {
  if (plan.tables != nullptr && *plan.tables != nullptr) {
    assert((*plan.tables)->words == W);  // a plan's tables are made for its program and words
    return static_cast<const Tables&>(**plan.tables);
  }
  auto made = std::make_unique<Tables>(conjuncts, regs);
  const Tables& tables = *made;
  if (plan.tables != nullptr) {
    *plan.tables = std::move(made);
  } else {
    own = std::move(made);
  }
  return tables;
}

template <std::size_t W>
ConjunctTables<W>::ConjunctTables(const std::vector<Conjunct>& conjuncts,
                                  const BlockRegisters<W>& regs)
    : WalkTables(W), touched(static_cast<std::size_t>(regs.high)) {
  for (std::size_t c = 0; c < conjuncts.size(); ++c) {
    if (conjuncts[c].is_clause) continue;
    for (std::int32_t v = 0; v < regs.high; ++v) {
      if ((conjuncts[c].support >> v) & 1U) {
        touched[static_cast<std::size_t>(v)].push_back(static_cast<std::uint32_t>(c));
      }
    }
  }
  add_clauses(conjuncts, regs);
}

// Sorted by completing depth (at which the clause's last high variable is fixed; `high` when it
// has none) in two passes, so that each kind of clause takes one allocation.
template <std::size_t W>
void ConjunctTables<W>::add_clauses(const std::vector<Conjunct>& conjuncts,
                                    const BlockRegisters<W>& regs) {
  const std::uint64_t high_mask = saturating_power_of_two(regs.high) - 1;
  auto is_high_only = [high_mask](const Conjunct& c) {
    const std::uint64_t vars = c.positive | c.negative;
    return (vars & high_mask) != 0 && (vars & ~high_mask) == 0;
  };
  auto completing_depth = [&regs, high_mask](const Conjunct& c) {
    const std::uint64_t high_vars = (c.positive | c.negative) & high_mask;
    return static_cast<std::size_t>(high_vars == 0 ? regs.high : 63 - std::countl_zero(high_vars));
  };
  completed_first.assign(static_cast<std::size_t>(regs.high) + 2, 0);
  high_only_first.assign(static_cast<std::size_t>(regs.high) + 2, 0);
  for (const Conjunct& c : conjuncts) {
    if (!c.is_clause) continue;
    auto& first = is_high_only(c) ? high_only_first : completed_first;
    ++first[completing_depth(c) + 1];
  }
  for (std::size_t d = 1; d < completed_first.size(); ++d) {
    completed_first[d] += completed_first[d - 1];
    high_only_first[d] += high_only_first[d - 1];
  }
  completed.resize(completed_first.back());
  high_only.resize(high_only_first.back());
  std::vector<std::uint32_t> next(completed_first.begin(), completed_first.end() - 1);
  std::vector<std::uint32_t> next_high(high_only_first.begin(), high_only_first.end() - 1);
  for (const Conjunct& c : conjuncts) {
    if (!c.is_clause) continue;
    const std::size_t d = completing_depth(c);
    if (is_high_only(c)) {
      high_only[next_high[d]++] = {c.positive, c.negative};
    } else {
      completed[next[d]++] = clause_of(c, regs);
    }
  }
}

template <std::size_t W>
typename ConjunctTables<W>::Clause ConjunctTables<W>::clause_of(
    const Conjunct& c, const BlockRegisters<W>& regs) const {
  const std::uint64_t high_mask = saturating_power_of_two(regs.high) - 1;
  Clause clause{c.positive & high_mask, c.negative & high_mask, {}};
  // Only the clause's own lane literals: most clauses have one or none. A lane variable's words
  // are written once, when the registers are made.
  for (std::uint64_t m = (c.positive | c.negative) & ~high_mask; m != 0; m &= m - 1) {
    const auto v = static_cast<std::size_t>(std::countr_zero(m));
    const Word* lane = regs.two.data() + v * W;
    const Word pos = ((c.positive >> v) & 1U) != 0 ? kAllOnes : Word{0};
    const Word neg = ((c.negative >> v) & 1U) != 0 ? kAllOnes : Word{0};
    for (std::size_t w = 0; w < W; ++w) clause.lanes[w] |= (lane[w] & pos) | (~lane[w] & neg);
  }
  return clause;
}

// Called once every high variable of the clause is fixed. A high literal that holds makes the
// clause true in every lane; whether one does follows no pattern, so it is a mask, not a branch.
template <std::size_t W>
void ConjunctWalk<W>::narrow(const Clause& c, Word* live) const {
  const bool holds = ((assigned_ & c.positive) | (~assigned_ & c.negative)) != 0;
  const Word all_true = holds ? kAllOnes : Word{0};
  for (std::size_t w = 0; w < W; ++w) live[w] &= c.lanes[w] | all_true;
}

// Everything that fixing high variable `depth` can change.
template <std::size_t W>
void ConjunctWalk<W>::narrow_at(std::int32_t depth, Word* live) {
  const auto d = static_cast<std::size_t>(depth);
  const std::uint32_t first = tables_.completed_first[d], end = tables_.completed_first[d + 1];
  const std::uint32_t high_first = tables_.high_only_first[d],
                      high_end = tables_.high_only_first[d + 1];
  budget_.spend(std::uint64_t{end - first + high_end - high_first} * W);
  // A clause of high literals alone is true or false in every lane: one false one rules out the
  // node, and the lanes of the rest are then not worth reading.
  bool fails = false;
  for (std::uint32_t k = high_first; k < high_end; ++k) {
    const ClauseMasks& c = tables_.high_only[k];
    fails |= ((assigned_ & c.positive) | (~assigned_ & c.negative)) == 0;
  }
  if (fails) {
    std::fill_n(live, W, Word{0});
  } else {
    // Narrowed in a copy of their own, which stays in registers from one clause to the next.
    std::array<Word, W> lanes;
    std::copy_n(live, W, lanes.data());
    for (std::uint32_t k = first; k < end; ++k) narrow(tables_.completed[k], lanes.data());
    std::copy_n(lanes.data(), W, live);
  }
  for (std::uint32_t c : tables_.touched[static_cast<std::size_t>(depth)])
    narrow(conjuncts_[c], live);
}

template <std::size_t W>
void ConjunctWalk<W>::narrow(const Conjunct& c, Word* live) {
  budget_.spend(limits::kThreeValuedCost * block_cost<W>(c.code));
  if (!run_three_valued<W>(c.code, regs_.three.data())) {
    std::fill_n(live, W, Word{0});
    return;
  }
  std::array<Word, W> hi;
  regs_.hi(c.result, c.negated, hi.data());
  for (std::size_t w = 0; w < W; ++w) live[w] &= hi[w];
}

// True when the search is over: a true assignment found, or the budget spent.
template <std::size_t W>
bool ConjunctWalk<W>::visit(std::int32_t depth) {
  if (outcome_.evaluations >= useful_before_) return true;
  if (depth < regs_.high && meter_.evaluate_plainly(depth)) {
    return evaluate_blocks<W>(program_, regs_, depth, budget_, outcome_) || budget_.exhausted();
  }
  const std::uint64_t before = budget_.left;
  const bool over = node(depth);
  if (depth < regs_.high) meter_.record(depth, before - budget_.left);
  return over;
}

// Depth is bounded by the number of variables, not by the formula.
template <std::size_t W>
bool ConjunctWalk<W>::node(std::int32_t depth) {
  const Word* live = live_at(depth);
  if (depth == regs_.high) {
    const std::int64_t lane = regs_.first_lane(live);
    if (lane < 0) {
      outcome_.evaluations += regs_.subtree_assignments(depth);
      return false;
    }
    outcome_.found = true;
    outcome_.evaluations += static_cast<std::uint64_t>(lane) + 1;
    return true;
  }
  for (Word value : {Word{0}, kAllOnes}) {
    if (fix(depth, value)) return true;
    if (!regs_.any_lane(live_at(depth + 1))) {
      outcome_.evaluations += regs_.subtree_assignments(depth + 1);
    } else if (visit(depth + 1)) {
      return true;
    }
  }
  regs_.set_high(depth, 0, kAllOnes);  // open again for the sibling subtrees above
  return false;
}

// Fixes high variable `depth` to `value` and narrows the live lanes below it; true when the
// budget ran out.
template <std::size_t W>
bool ConjunctWalk<W>::fix(std::int32_t depth, Word value) {
  const std::uint64_t bit = std::uint64_t{1} << depth;
  regs_.set_high(depth, value, value);
  assigned_ = value != 0 ? assigned_ | bit : assigned_ & ~bit;
  Word* child = live_at(depth + 1);
  std::copy_n(live_at(depth), W, child);
  narrow_at(depth, child);
  return budget_.exhausted();
}

// Fixes the slice's prefix, as the walk would on its way down to it; false when no lane of the
// slice can be true (or the budget ran out).
template <std::size_t W>
bool ConjunctWalk<W>::enter_slice() {
  for (std::int32_t v = 0; v < slice_.bits; ++v) {
    if (fix(v, slice_.value(v) ? kAllOnes : Word{0})) return false;
    if (!regs_.any_lane(live_at(v + 1))) return false;
  }
  return true;
}

template <std::size_t W>
std::optional<SearchOutcome> ConjunctWalk<W>::run() {
  for (std::int32_t v = 0; v < regs_.high; ++v) regs_.set_high(v, 0, kAllOnes);
  std::fill_n(live_at(0), W, kAllOnes);
  for (const Conjunct& c : conjuncts_) {
    if (!c.is_clause) narrow(c, live_at(0));
  }
  const auto lane_clauses = static_cast<std::size_t>(regs_.high);
  for (std::uint32_t k = tables_.completed_first[lane_clauses]; k < tables_.completed.size(); ++k) {
    narrow(tables_.completed[k], live_at(0));
  }
  if (!regs_.any_lane(live_at(0)) || !enter_slice()) {
    if (budget_.exhausted()) return std::nullopt;
    outcome_.evaluations = regs_.subtree_assignments(slice_.bits);
    return outcome_;
  }
  visit(slice_.bits);
  if (budget_.exhausted()) {
    budget_.passed = outcome_.found ? 0 : outcome_.evaluations;
    return std::nullopt;
  }
  return outcome_;
}

}  // namespace

template <std::size_t W>
std::optional<SearchOutcome> walk_conjuncts(const Program& program,
                                            const std::vector<Conjunct>& conjuncts,
                                            const SweepPlan& plan, SweepBudget& budget) {
  assert(conjuncts.size() >= 2);  // one conjunct is the whole program: the block walk's work
  return ConjunctWalk<W>(program, conjuncts, plan, budget).run();
}

template std::optional<SearchOutcome> walk_conjuncts<1>(const Program&,
                                                        const std::vector<Conjunct>&,
                                                        const SweepPlan&, SweepBudget&);
template std::optional<SearchOutcome> walk_conjuncts<2>(const Program&,
                                                        const std::vector<Conjunct>&,
                                                        const SweepPlan&, SweepBudget&);
template std::optional<SearchOutcome> walk_conjuncts<4>(const Program&,
                                                        const std::vector<Conjunct>&,
                                                        const SweepPlan&, SweepBudget&);
template std::optional<SearchOutcome> walk_conjuncts<8>(const Program&,
                                                        const std::vector<Conjunct>&,
                                                        const SweepPlan&, SweepBudget&);

}  // namespace satsweep
