// A compiled program searched block by block over its variables.
//
// The variables split into lane variables (the lowest, enumerated inside a block) and high
// variables (0..high-1, the most significant, constant per block). The high variables are walked
// depth first, 0 before 1, so blocks come in increasing assignment order. At every inner node of
// that walk the program is evaluated in three-valued logic with the unfixed high variables open:
//   - a lane whose `hi` bit is clear is false for every value of the open variables, so a node
//     with no `hi` lane holds no true assignment and its whole subtree is skipped (its
//     assignments still count as evaluations);
//   - a lane whose `lo` bit is set is true for every value of the open variables, in particular
//     for all of them 0, the first assignment of the subtree in that lane. When only the verdict
//     matters, that settles the search. When the first true assignment is wanted it is that lane
//     with the open variables 0 only if every earlier lane has a clear `hi` bit.
// Otherwise the walk goes one variable deeper; with every high variable fixed the block is
// evaluated in plain two-valued logic and its first true lane is the answer.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "formula/block_eval.h"
#include "formula/lanes.h"
#include "formula/search.h"

namespace satsweep {
namespace {

constexpr int kMaxWordsLog2 = 3;                       // blocks of up to 8 words, 512 lanes
constexpr std::size_t kRegisterBudget = 64U << 20;     // bytes of three-valued registers

template <std::size_t W>
class BlockSearch {
 public:
  BlockSearch(const Program& program, bool first_true);
  SearchOutcome run();

 private:
  static constexpr int kWordBits = std::countr_zero(W);
  bool visit(std::int32_t depth);
  bool leaf();
  void set_high(std::int32_t var, Word lo, Word hi);
  // Index of the first lane set in `words` masked to the live lanes, or -1.
  std::int64_t first_lane(const Word* words) const;
  std::uint64_t subtree_assignments(std::int32_t depth) const {
    return saturating_power_of_two(high_ - depth + lane_bits_);
  }

  const Program& program_;
  bool first_true_;
  std::int32_t lane_bits_;
  std::int32_t high_;
  Word mask0_;  // live lanes of word 0 (all of them unless the block is under one word)
  std::vector<Word> two_;    // two-valued registers, W words each
  std::vector<Word> three_;  // three-valued registers, 2*W words each
  SearchOutcome outcome_;
};

template <std::size_t W>
BlockSearch<W>::BlockSearch(const Program& program, bool first_true)
    : program_(program),
      first_true_(first_true),
      lane_bits_(std::min<std::int32_t>(program.variables, 6 + kWordBits)),
      high_(program.variables - lane_bits_),
      mask0_(low_lanes_mask(lane_bits_)),
      two_(std::size_t{program.registers} * W),
      three_(std::size_t{program.registers} * 2 * W) {
  for (std::int32_t s = 0; s < lane_bits_; ++s) {
    const auto var = static_cast<std::size_t>(program.variables - 1 - s);
    for (std::size_t w = 0; w < W; ++w) {
      two_[var * W + w] = lane_word(s, w);
      three_[var * 2 * W + w] = three_[var * 2 * W + W + w] = lane_word(s, w);
    }
  }
}

template <std::size_t W>
void BlockSearch<W>::set_high(std::int32_t var, Word lo, Word hi) {
  const auto v = static_cast<std::size_t>(var);
  std::fill_n(two_.begin() + static_cast<std::ptrdiff_t>(v * W), W, lo);
  std::fill_n(three_.begin() + static_cast<std::ptrdiff_t>(v * 2 * W), W, lo);
  std::fill_n(three_.begin() + static_cast<std::ptrdiff_t>(v * 2 * W + W), W, hi);
}

template <std::size_t W>
std::int64_t BlockSearch<W>::first_lane(const Word* words) const {
  for (std::size_t w = 0; w < W; ++w) {
    const Word live = w == 0 ? words[0] & mask0_ : words[w];
    if (live != 0) return static_cast<std::int64_t>(64 * w) + std::countr_zero(live);
  }
  return -1;
}

template <std::size_t W>
bool BlockSearch<W>::leaf() {
  const std::int64_t lane = run_two_valued<W>(program_.code, two_.data())
                               ? first_lane(two_.data() + std::size_t{program_.result} * W)
                               : -1;
  if (lane < 0) {
    outcome_.evaluations += subtree_assignments(high_);
    return false;
  }
  outcome_.found = true;
  outcome_.evaluations += static_cast<std::uint64_t>(lane) + 1;
  return true;
}

// Depth is bounded by the number of variables, not by the formula.
template <std::size_t W>
bool BlockSearch<W>::visit(std::int32_t depth) {
  if (depth == high_) return leaf();
  for (std::int32_t v = depth; v < high_; ++v) set_high(v, 0, kAllOnes);
  const bool evaluated = run_three_valued<W>(program_.code, three_.data());
  const Word* lo = three_.data() + std::size_t{program_.result} * 2 * W;
  const Word* hi = lo + W;
  const std::int64_t maybe = evaluated ? first_lane(hi) : -1;
  if (maybe < 0) {
    outcome_.evaluations += subtree_assignments(depth);
    return false;
  }
  const std::int64_t surely = first_lane(lo);
  if (surely >= 0 && (!first_true_ || surely == maybe)) {
    outcome_.found = true;
    outcome_.evaluations += static_cast<std::uint64_t>(surely) + 1;
    return true;
  }
  for (Word value : {Word{0}, kAllOnes}) {
    set_high(depth, value, value);
    if (visit(depth + 1)) return true;
  }
  return false;
}

template <std::size_t W>
SearchOutcome BlockSearch<W>::run() {
  visit(0);
  return outcome_;
}

// Wider blocks share each instruction's dispatch among more lanes, but a block wider than the
// assignments it holds only evaluates dead lanes, and deep formulas need many registers.
int words_log2_for(const Program& program) {
  int k = std::clamp(program.variables - 6, 0, kMaxWordsLog2);
  while (k > 0 && std::size_t{program.registers} * (std::size_t{16} << k) > kRegisterBudget) --k;
  return k;
}

}  // namespace

SearchOutcome block_search(const Program& program, bool first_true) {
  if (program.constant) {
    const bool found = program.constant_result;
    return {found, found ? 1 : saturating_power_of_two(program.variables)};
  }
  switch (words_log2_for(program)) {
    case 0: return BlockSearch<1>(program, first_true).run();
    case 1: return BlockSearch<2>(program, first_true).run();
    case 2: return BlockSearch<4>(program, first_true).run();
    default: return BlockSearch<8>(program, first_true).run();
  }
}

}  // namespace satsweep
