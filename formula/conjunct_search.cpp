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
// Only whole blocks are accepted, so the same walk serves a search for the first true assignment
// and a search for the verdict.

#include "formula/conjunct_search.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formula/block_eval.h"
#include "formula/block_registers.h"

namespace satsweep {
namespace {

template <std::size_t W>
class ConjunctSearch {
 public:
  ConjunctSearch(const Program& program, const std::vector<Conjunct>& conjuncts, bool first_true);
  SearchOutcome run();

 private:
  void narrow(const Conjunct& c, Word* live);
  bool visit(std::int32_t depth);
  Word* live_at(std::int32_t depth) { return live_.data() + static_cast<std::size_t>(depth) * W; }

  const std::vector<Conjunct>& conjuncts_;
  BlockRegisters<W> regs_;
  std::vector<std::vector<std::uint32_t>> touched_;  // per high variable, the conjuncts holding it
  std::vector<Word> live_;                           // live lanes at each depth, W words each
  SearchOutcome outcome_;
};

template <std::size_t W>
ConjunctSearch<W>::ConjunctSearch(const Program& program, const std::vector<Conjunct>& conjuncts,
                                  bool /*first_true*/)
    : conjuncts_(conjuncts),
      regs_(program),
      touched_(static_cast<std::size_t>(regs_.high)),
      live_(static_cast<std::size_t>(regs_.high + 1) * W) {
  for (std::size_t c = 0; c < conjuncts.size(); ++c) {
    for (std::int32_t v = 0; v < regs_.high; ++v) {
      if ((conjuncts[c].support >> v) & 1U) {
        touched_[static_cast<std::size_t>(v)].push_back(static_cast<std::uint32_t>(c));
      }
    }
  }
}

template <std::size_t W>
void ConjunctSearch<W>::narrow(const Conjunct& c, Word* live) {
  if (!run_three_valued<W>(c.code, regs_.three.data())) {
    std::fill_n(live, W, Word{0});
    return;
  }
  const Word* hi = regs_.hi(c.result);
  for (std::size_t w = 0; w < W; ++w) live[w] &= hi[w];
}

// Depth is bounded by the number of variables, not by the formula.
template <std::size_t W>
bool ConjunctSearch<W>::visit(std::int32_t depth) {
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
    regs_.set_high(depth, value, value);
    Word* child = live_at(depth + 1);
    std::copy_n(live, W, child);
    for (std::uint32_t c : touched_[static_cast<std::size_t>(depth)]) {
      narrow(conjuncts_[c], child);
    }
    if (regs_.first_lane(child) < 0) {
      outcome_.evaluations += regs_.subtree_assignments(depth + 1);
    } else if (visit(depth + 1)) {
      return true;
    }
  }
  regs_.set_high(depth, 0, kAllOnes);  // open again for the sibling subtrees above
  return false;
}

template <std::size_t W>
SearchOutcome ConjunctSearch<W>::run() {
  for (std::int32_t v = 0; v < regs_.high; ++v) regs_.set_high(v, 0, kAllOnes);
  std::fill_n(live_at(0), W, kAllOnes);
  for (const Conjunct& c : conjuncts_) narrow(c, live_at(0));
  if (regs_.first_lane(live_at(0)) < 0) {
    outcome_.evaluations = regs_.subtree_assignments(0);
    return outcome_;
  }
  visit(0);
  return outcome_;
}

}  // namespace

template <std::size_t W>
SearchOutcome conjunct_search(const Program& program, const std::vector<Conjunct>& conjuncts,
                              bool first_true) {
  return ConjunctSearch<W>(program, conjuncts, first_true).run();
}

template SearchOutcome conjunct_search<1>(const Program&, const std::vector<Conjunct>&, bool);
template SearchOutcome conjunct_search<2>(const Program&, const std::vector<Conjunct>&, bool);
template SearchOutcome conjunct_search<4>(const Program&, const std::vector<Conjunct>&, bool);
template SearchOutcome conjunct_search<8>(const Program&, const std::vector<Conjunct>&, bool);

}  // namespace satsweep
