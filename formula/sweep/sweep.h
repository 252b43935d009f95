// The sweep: a compiled program's assignments walked in search order, 64 to 512 at a time in the
// lanes of a block, pruned where a prefix of an assignment decides the program (sweep.cpp), or,
// for a conjunction, conjunct by conjunct (conjunct_walk.cpp). The block interpreter, its
// registers and lanes are block_eval.h, block_registers.h and lanes.h.
#pragma once

#include <atomic>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formula/compile/conjuncts.h"
#include "formula/compile/program.h"
#include "formula/outcome.h"
#include "runtime/idle_threads.h"

namespace satsweep {

class FloorMeter;  // block_eval.h

// The subtree of the walk whose first `bits` high variables (variable 0 the most significant
// bit of `prefix`) hold the bits of `prefix`; `bits` at most the number of high variables. A
// sweep of a slice counts its evaluations from the slice's first assignment, so the slices of
// one prefix length, taken in order of their prefixes, add up to the whole walk.
struct SweepSlice {
  std::int32_t bits = 0;
  std::uint64_t prefix = 0;
  bool value(std::int32_t v) const { return ((prefix >> (bits - 1 - v)) & 1U) != 0; }
};

// What every walk of one program's conjuncts at one width sets up alike before it starts (its
// clauses sorted by the depth at which they complete, with their lanes: conjunct_walk.cpp), kept
// by a sweep run in pieces so that each piece does not make it again.
class WalkTables {
 public:
  explicit WalkTables(std::size_t words) : words(words) {}
  virtual ~WalkTables() = default;
  WalkTables(const WalkTables&) = delete;
  WalkTables& operator=(const WalkTables&) = delete;

  const std::size_t words;  // the width it was made for
};

// The variables that the lanes of a block of `words` words hold: 64 lanes a word.
constexpr std::int32_t lane_bits_of(std::size_t words) { return 6 + std::countr_zero(words); }

// How one program is swept, settled once by the search's policy and handed down.
struct SweepPlan {
  std::size_t words = 1;  // words of lanes per block: 1, 2, 4 or 8
  // The depth of the walk from which subtrees are swept block by block; -1 lets the walk judge
  // where pruning stops paying.
  std::int32_t floor_from = -1;
  SweepSlice slice;  // the part of the walk to sweep
  // Where a true assignment would be of no use (one as early is known elsewhere): once the walk
  // has passed this many assignments from its first (the slice's first), none of them true, it
  // stops, with nothing found and the assignments passed as its evaluations.
  std::uint64_t useful_before = UINT64_MAX;
  // Where the walk has found that pruning stops paying, kept by a walk swept slice after slice so
  // that each slice goes on from what the slices before it found; nullptr: each sweep judges
  // afresh. It must be made for this program and these words.
  FloorMeter* meter = nullptr;
  // Where the first walk of a conjunction keeps its tables for the walks after it, which take
  // them from there: for a sweep run piece after piece on one thread; nullptr: each walk makes
  // its own. It must be for this program and these words.
  std::unique_ptr<WalkTables>* tables = nullptr;
  // The variables a block's lanes hold; the rest, the high variables, are walked.
  std::int32_t lane_bits() const {
    assert(std::has_single_bit(words) && words <= 8);  // the widths the sweep is built for
    return lane_bits_of(words);
  }
};

// The words per block that suit `program`: wider blocks share each instruction's dispatch among
// more lanes, but a block wider than the assignments it holds only evaluates dead lanes, and deep
// formulas need many registers.
std::size_t block_words_for(const Program& program);

// The work the sweep spends, in instruction-words evaluated; `left` runs down to 0. The walk goes
// in search order, so what it has passed when the budget runs out holds no true assignment. A
// search shared among threads is cancelled through `cancel`: once another thread sets it, the
// budget runs out at the next node or block.
struct SweepBudget {
  std::uint64_t left = UINT64_MAX;
  const std::atomic<bool>* cancel = nullptr;
  // With it given, the budget runs out once some thread is idle: a search on one thread hands
  // the rest over then.
  const IdleThreads* until_idle = nullptr;
  // Set by a sweep that ran out: the assignments from its first one that it had passed, none of
  // them true (fewer than it had, where it was inside a run of plain blocks).
  std::uint64_t passed = 0;
  bool exhausted() const { return left == 0; }
  void spend(std::uint64_t words) {
    left = words < left ? left - words : 0;
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) left = 0;
    if (until_idle != nullptr && until_idle->any()) left = 0;
  }
};

// The sweep of `program`, block by block or, for `conjuncts` of two or more, conjunct by
// conjunct, within `budget`. Nothing when the budget ran out first.
std::optional<SearchOutcome> sweep(const Program& program, const std::vector<Conjunct>& conjuncts,
                                   bool first_true, const SweepPlan& plan, SweepBudget& budget);

// The sweep of a program whose result is the "and" of `conjuncts` (at least two), with exact
// evaluations: it accepts whole blocks only, so it finds the first true assignment whether or not
// that is asked for. Blocks hold W words of lanes. Nothing when the budget ran out first.
template <std::size_t W>
std::optional<SearchOutcome> walk_conjuncts(const Program& program,
                                            const std::vector<Conjunct>& conjuncts,
                                            const SweepPlan& plan, SweepBudget& budget);

}  // namespace satsweep
