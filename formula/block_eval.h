// The block interpreter: a compiled program run over W words of lanes at once.
//
// Two forms share one word loop per operator. The two-valued form holds one word per register and
// lane. The three-valued form holds two: `lo` (true whatever the open variables are) and `hi`
// (true for some value of them); a fixed value has lo == hi. Registers are laid out as
// [register][lo words][hi words] so that one instruction touches adjacent memory.
#pragma once

#include <cstddef>
#include <vector>

#include "formula/lanes.h"
#include "formula/program.h"

namespace satsweep {

template <std::size_t W, typename F>
inline void word_loop(Word* dst, const Word* a, const Word* b, F f) {
  for (std::size_t w = 0; w < W; ++w) dst[w] = f(a[w], b[w]);
}

inline constexpr auto kAndWords = [](Word x, Word y) { return x & y; };
inline constexpr auto kOrWords = [](Word x, Word y) { return x | y; };
inline constexpr auto kNotWord = [](Word x, Word) { return ~x; };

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
    Word* d = regs + ins.dst * W;
    const Word* a = regs + ins.a * W;
    const Word* b = regs + ins.b * W;
    switch (ins.op) {
      case Op::kNot: word_loop<W>(d, a, a, kNotWord); break;
      case Op::kAnd: word_loop<W>(d, a, b, kAndWords); break;
      case Op::kOr: word_loop<W>(d, a, b, kOrWords); break;
    }
    if (ins.spine && all_zero<W>(d)) return false;
  }
  return true;
}

// Registers hold 2*W words each: lo, then hi. Not swaps the two bounds: not(lo) = ~hi. Returns
// false, leaving the result unset, when a spine value's `hi` is clear in every lane.
template <std::size_t W>
bool run_three_valued(const std::vector<Instruction>& code, Word* regs) {
  for (const Instruction& ins : code) {
    Word* d = regs + ins.dst * 2 * W;
    const Word* a = regs + ins.a * 2 * W;
    const Word* b = regs + ins.b * 2 * W;
    switch (ins.op) {
      case Op::kNot:
        word_loop<W>(d, a + W, a + W, kNotWord);
        word_loop<W>(d + W, a, a, kNotWord);
        break;
      case Op::kAnd:
        word_loop<W>(d, a, b, kAndWords);
        word_loop<W>(d + W, a + W, b + W, kAndWords);
        break;
      case Op::kOr:
        word_loop<W>(d, a, b, kOrWords);
        word_loop<W>(d + W, a + W, b + W, kOrWords);
        break;
    }
    if (ins.spine && all_zero<W>(d + W)) return false;
  }
  return true;
}

}  // namespace satsweep
