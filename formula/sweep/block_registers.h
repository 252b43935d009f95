// The register file of a block search and the layout of its lanes.
//
// Variables split into lane variables (the lowest of the search order, enumerated inside a
// block) and high variables (0..high-1, the most significant, constant per block). Lane
// variables are written once; high variables are fixed or left open as the search walks them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "formula/compile/program.h"
#include "formula/outcome.h"
#include "formula/sweep/lanes.h"
#include "formula/sweep/sweep.h"

namespace satsweep {

template <std::size_t W>
struct BlockRegisters {
  static constexpr std::int32_t kLaneBits = lane_bits_of(W);

  explicit BlockRegisters(const Program& program)
      : lane_bits(std::min<std::int32_t>(program.variables, kLaneBits)),
        high(program.variables - lane_bits),
        mask0(low_lanes_mask(lane_bits)),
        two(std::size_t{program.registers} * W),
        // A single block is only ever evaluated in two-valued logic.
        three(high > 0 ? std::size_t{program.registers} * 2 * W : 0) {
    for (std::int32_t s = 0; s < lane_bits; ++s) {
      const auto var = static_cast<std::size_t>(program.variables - 1 - s);
      for (std::size_t w = 0; w < W; ++w) {
        two[var * W + w] = lane_word(s, w);
        if (high > 0) three[var * 2 * W + w] = three[var * 2 * W + W + w] = lane_word(s, w);
      }
    }
  }

  // A high variable fixed (lo == hi) or open (lo 0, hi all ones).
  void set_high(std::int32_t var, Word lo, Word hi) {
    const auto v = static_cast<std::ptrdiff_t>(var);
    const auto w = static_cast<std::ptrdiff_t>(W);
    std::fill_n(two.begin() + v * w, W, lo);
    std::fill_n(three.begin() + v * 2 * w, W, lo);
    std::fill_n(three.begin() + v * 2 * w + w, W, hi);
  }

  // A high variable's two-valued words alone.
  void set_two(std::int32_t var, Word value) {
    std::fill_n(two.begin() + static_cast<std::ptrdiff_t>(var) * static_cast<std::ptrdiff_t>(W), W,
                value);
  }

  // Whether a live lane is set in `words`: a test with no branch per word, for the walk's nodes,
  // which are as often dead as not.
  bool any_lane(const Word* words) const {
    Word any = words[0] & mask0;
    for (std::size_t w = 1; w < W; ++w) any |= words[w];
    return any != 0;
  }

  // Index of the first live lane set in `words`, or -1.
  std::int64_t first_lane(const Word* words) const {
    for (std::size_t w = 0; w < W; ++w) {
      const Word live = w == 0 ? words[0] & mask0 : words[w];
      if (live != 0) return static_cast<std::int64_t>(64 * w) + std::countr_zero(live);
    }
    return -1;
  }

  // Assignments below a node of the walk at `depth`.
  std::uint64_t subtree_assignments(std::int32_t depth) const {
    return saturating_power_of_two(high - depth + lane_bits);
  }

  // A register's words read negated or not, into `out`.
  void two_valued(std::uint32_t reg, bool negated, Word* out) const {
    const Word* r = two.data() + std::size_t{reg} * W;
    for (std::size_t w = 0; w < W; ++w) out[w] = negated ? ~r[w] : r[w];
  }
  void lo(std::uint32_t reg, bool negated, Word* out) const { bound(reg, negated, false, out); }
  void hi(std::uint32_t reg, bool negated, Word* out) const { bound(reg, negated, true, out); }

  // Negation swaps the bounds: hi(!x) = ~lo(x).
  void bound(std::uint32_t reg, bool negated, bool upper, Word* out) const {
    const Word* r = three.data() + std::size_t{reg} * 2 * W + ((upper != negated) ? W : 0);
    for (std::size_t w = 0; w < W; ++w) out[w] = negated ? ~r[w] : r[w];
  }

  std::int32_t lane_bits;
  std::int32_t high;
  Word mask0;               // live lanes of word 0 (all unless the block is under one word)
  std::vector<Word> two;    // two-valued registers, W words each
  std::vector<Word> three;  // three-valued registers, lo then hi, 2*W words each
};

}  // namespace satsweep
