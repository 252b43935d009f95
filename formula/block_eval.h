// The block interpreter: a compiled program run over W words of lanes at once.
//
// Two forms share one word loop per operator. The two-valued form holds one word per register and
// lane. The three-valued form holds two: `lo` (true whatever the open variables are) and `hi`
// (true for some value of them); a fixed value has lo == hi, and negation swaps the bounds:
// lo(!x) = ~hi(x), hi(!x) = ~lo(x). Registers are laid out as [register][lo words][hi words] so
// that one instruction touches adjacent memory.
#pragma once

#include <cstddef>
#include <vector>

#include "formula/lanes.h"
#include "formula/search.h"

namespace satsweep {

inline constexpr auto kAndWords = [](Word x, Word y) { return x & y; };
inline constexpr auto kOrWords = [](Word x, Word y) { return x | y; };
inline constexpr auto kXorWords = [](Word x, Word y) { return x ^ y; };

// dst[w] = f(a[w] ^ flip_a, b[w] ^ flip_b) for every word of the block; dst may be a.
template <std::size_t W, typename F>
inline void word_loop(Word* dst, const Word* a, Word flip_a, const Word* b, Word flip_b, F f) {
  for (std::size_t w = 0; w < W; ++w) dst[w] = f(a[w] ^ flip_a, b[w] ^ flip_b);
}

inline Word flip(std::uint32_t negate) { return negate != 0 ? kAllOnes : Word{0}; }

// (lo, hi) becomes (~hi, ~lo).
template <std::size_t W>
inline void negate_in_place(Word* bounds) {
  for (std::size_t w = 0; w < W; ++w) {
    const Word lo = bounds[w];
    bounds[w] = ~bounds[W + w];
    bounds[W + w] = ~lo;
  }
}

// (lo, hi) of d becomes the bounds of d xor b, whose bounds are b_lo ^ flip and b_hi ^ flip: the
// result is surely true where one side is surely true and the other surely false.
template <std::size_t W>
inline void xor_bounds(Word* d, const Word* b_lo, const Word* b_hi, Word flip) {
  for (std::size_t w = 0; w < W; ++w) {
    const Word a_lo = d[w], a_hi = d[W + w];
    const Word lo = b_lo[w] ^ flip, hi = b_hi[w] ^ flip;
    d[w] = (a_lo & ~hi) | (~a_hi & lo);
    d[W + w] = (a_hi & ~lo) | (~a_lo & hi);
  }
}

template <std::size_t W>
inline bool all_zero(const Word* words) {
  Word any = 0;
  for (std::size_t w = 0; w < W; ++w) any |= words[w];
  return any == 0;
}

// Registers hold W words each. Returns false, leaving the result unset, when a spine value is
// false in every lane: then so is the result.
template <std::size_t W>
bool run_two_valued(const std::vector<Instruction>& code, Word* regs) {
  for (const Instruction& ins : code) {
    Word* d = regs + std::size_t{ins.a} * W;
    const Word* b = regs + std::size_t{ins.b} * W;
    const Word fa = flip(ins.negate_a), fb = flip(ins.negate_b);
    if (ins.is_copy != 0) {
      word_loop<W>(d, b, fb, b, fb, kAndWords);
    } else if (ins.is_or != 0) {
      word_loop<W>(d, d, fa, b, fb, kOrWords);
    } else if (ins.is_xor != 0) {
      word_loop<W>(d, d, fa, b, fb, kXorWords);
    } else {
      word_loop<W>(d, d, fa, b, fb, kAndWords);
    }
    if (ins.spine != 0 && all_zero<W>(d)) return false;
  }
  return true;
}

// Registers hold 2*W words each: lo, then hi. Returns false, leaving the result unset, when a
// spine value's `hi` is clear in every lane.
template <std::size_t W>
bool run_three_valued(const std::vector<Instruction>& code, Word* regs) {
  for (const Instruction& ins : code) {
    Word* d = regs + std::size_t{ins.a} * 2 * W;
    const Word* b = regs + std::size_t{ins.b} * 2 * W;
    // A negated operand reads its other bound, flipped.
    const Word* b_lo = ins.negate_b != 0 ? b + W : b;
    const Word* b_hi = ins.negate_b != 0 ? b : b + W;
    const Word fb = flip(ins.negate_b);
    if (ins.is_copy != 0) {
      word_loop<W>(d, b_lo, fb, b_lo, fb, kAndWords);
      word_loop<W>(d + W, b_hi, fb, b_hi, fb, kAndWords);
    } else {
      if (ins.negate_a != 0) negate_in_place<W>(d);
      if (ins.is_xor != 0) {
        xor_bounds<W>(d, b_lo, b_hi, fb);
      } else if (ins.is_or != 0) {
        word_loop<W>(d, d, 0, b_lo, fb, kOrWords);
        word_loop<W>(d + W, d + W, 0, b_hi, fb, kOrWords);
      } else {
        word_loop<W>(d, d, 0, b_lo, fb, kAndWords);
        word_loop<W>(d + W, d + W, 0, b_hi, fb, kAndWords);
      }
    }
    if (ins.spine != 0 && all_zero<W>(d + W)) return false;
  }
  return true;
}

}  // namespace satsweep
