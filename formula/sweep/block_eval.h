// The block interpreter: a compiled program run over W words of lanes at once.
//
// The two-valued form holds one word per register and lane. The three-valued form holds two:
// `lo` (true whatever the open variables are) and `hi` (true for some value of them); a fixed
// value has lo == hi, and negation swaps the bounds: lo(!x) = ~hi(x), hi(!x) = ~lo(x). Registers
// are laid out as [register][lo words][hi words] so that one instruction touches adjacent memory.
//
// Every word loop combines its operands into a local array and stores it whole: a straight loop
// over W contiguous words, the operation and the negations chosen once per instruction. The
// instructions' loops work on pairs of words (WordPair), which GCC and Clang compile to one vector
// operation each on every target that has them; left to itself, the compiler unrolled the
// two-valued loop over words and kept it scalar, at 1.75 times the time per block.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formula/compile/program.h"
#include "formula/outcome.h"
#include "formula/sweep/block_registers.h"
#include "formula/sweep/lanes.h"
#include "runtime/limits.h"

namespace satsweep {

template <std::size_t W>
using Words = std::array<Word, W>;

inline Word flip(std::uint32_t negate) { return negate != 0 ? kAllOnes : Word{0}; }

template <std::size_t W>
inline void store(Word* p, const Words<W>& v) {
  for (std::size_t w = 0; w < W; ++w) p[w] = v[w];
}

template <std::size_t W>
inline bool all_zero(const Word* words) {
  Word any = 0;
  for (std::size_t w = 0; w < W; ++w) any |= words[w];
  return any == 0;
}

// Two adjacent words of a block as one value: the vector extension that GCC and Clang share.
using WordPair = Word __attribute__((vector_size(2 * sizeof(Word))));

inline WordPair load_pair(const Word* p) {
  WordPair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The operations take words or pairs of words alike.
inline constexpr auto kAndWords = [](auto x, auto y) { return x & y; };
inline constexpr auto kOrWords = [](auto x, auto y) { return x | y; };
inline constexpr auto kXorWords = [](auto x, auto y) { return x ^ y; };

// dst[w] = f(a[w] ^ flip_a, b[w] ^ flip_b) for every word of the block; dst may be a. Every
// operand word is read before any is written, so the loop needs no check of overlap.
template <std::size_t W, typename F>
inline void word_loop(Word* dst, const Word* a, Word flip_a, const Word* b, Word flip_b, F f) {
  Words<W> z;
  for (std::size_t w = 0; w < W; ++w) z[w] = f(a[w] ^ flip_a, b[w] ^ flip_b);
  store<W>(dst, z);
}

// word_loop two words at a time, for an even W.
template <std::size_t W, typename F>
inline void pair_loop(Word* dst, const Word* a, Word flip_a, const Word* b, Word flip_b, F f) {
  static_assert(W % 2 == 0);
  const WordPair fa = {flip_a, flip_a};
  const WordPair fb = {flip_b, flip_b};
  std::array<WordPair, W / 2> z;
  for (std::size_t p = 0; p < W / 2; ++p) {
    z[p] = f(load_pair(a + 2 * p) ^ fa, load_pair(b + 2 * p) ^ fb);
  }
  std::memcpy(dst, z.data(), sizeof z);
}

// dst = f(a ^ flip_a, b ^ flip_b) over a block, by pairs where the block has them.
template <std::size_t W, typename F>
inline void block_loop(Word* dst, const Word* a, Word flip_a, const Word* b, Word flip_b, F f) {
  if constexpr (W % 2 == 0) {
    pair_loop<W>(dst, a, flip_a, b, flip_b, f);
  } else {
    word_loop<W>(dst, a, flip_a, b, flip_b, f);
  }
}

// Registers hold W words each. Returns false, leaving the result unset, when a spine value is
// false in every lane: then so is the result. The branch on the kind of instruction follows the
// same pattern in every block, so it is predicted; a branch-free form costs more.
template <std::size_t W>
bool run_two_valued(const std::vector<Instruction>& code, Word* regs) {
  for (const Instruction& ins : code) {
    Word* d = regs + std::size_t{ins.a} * W;
    const Word* b = regs + std::size_t{ins.b} * W;
    const Word fa = flip(ins.negate_a), fb = flip(ins.negate_b);
    if (ins.is_copy != 0) {
      block_loop<W>(d, b, fb, b, fb, kAndWords);
    } else if (ins.is_or != 0) {
      block_loop<W>(d, d, fa, b, fb, kOrWords);
    } else if (ins.is_xor != 0) {
      block_loop<W>(d, d, fa, b, fb, kXorWords);
    } else {
      block_loop<W>(d, d, fa, b, fb, kAndWords);
    }
    if (ins.spine != 0 && all_zero<W>(d)) return false;
  }
  return true;
}

// (lo, hi) becomes (~hi, ~lo).
template <std::size_t W>
inline void negate_in_place(Word* bounds) {
  Words<W> lo;
  for (std::size_t w = 0; w < W; ++w) lo[w] = ~bounds[W + w];
  for (std::size_t w = 0; w < W; ++w) bounds[W + w] = ~bounds[w];
  store<W>(bounds, lo);
}

// Surely different where one is surely true and the other surely false; maybe different where
// one may be true while the other may be false. `d` holds the first operand, already negated.
template <std::size_t W>
inline void xor_bounds(Word* d, const Word* b_lo, const Word* b_hi, Word fb) {
  Words<W> lo, hi;
  for (std::size_t w = 0; w < W; ++w) {
    const Word yl = b_lo[w] ^ fb, yh = b_hi[w] ^ fb;
    lo[w] = (d[w] & ~yh) | (~d[W + w] & yl);
    hi[w] = (d[W + w] & ~yl) | (~d[w] & yh);
  }
  store<W>(d, lo);
  store<W>(d + W, hi);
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
      block_loop<W>(d, b_lo, fb, b_lo, fb, kAndWords);
      block_loop<W>(d + W, b_hi, fb, b_hi, fb, kAndWords);
    } else {
      if (ins.negate_a != 0) negate_in_place<W>(d);
      if (ins.is_or != 0) {
        block_loop<W>(d, d, 0, b_lo, fb, kOrWords);
        block_loop<W>(d + W, d + W, 0, b_hi, fb, kOrWords);
      } else if (ins.is_xor != 0) {
        xor_bounds<W>(d, b_lo, b_hi, fb);
      } else {
        block_loop<W>(d, d, 0, b_lo, fb, kAndWords);
        block_loop<W>(d + W, d + W, 0, b_hi, fb, kAndWords);
      }
    }
    if (ins.spine != 0 && all_zero<W>(d + W)) return false;
  }
  return true;
}

// The work of one block evaluated in two-valued logic, in instruction-words; a three-valued
// evaluation costs limits::kThreeValuedCost times as much.
template <std::size_t W>
std::uint64_t block_cost(const std::vector<Instruction>& code) {
  return (code.size() + 1) * W;
}

// When pruning stops paying. For every depth of the walk it adds up the work that the subtrees
// searched there took (their three-valued evaluations, blocks and sweeps) and the work that plain
// blocks would have taken for them; once, over a few subtrees, the walk has cost more, the
// subtrees at that depth are swept block after block (evaluate_blocks). Deep subtrees finish first,
// so the floor rises from the leaves as far as pruning fails to pay, and no further.
class FloorMeter {
 public:
  // With `floor_from` 0 or more, every subtree from that depth on is swept, unjudged.
  FloorMeter(std::int32_t high, std::uint64_t block_cost, std::int32_t floor_from)
      : high_(high),
        floor_from_(floor_from),
        block_cost_(block_cost),
        spent_(static_cast<std::size_t>(high), 0),
        searched_(static_cast<std::size_t>(high), 0),
        swept_(static_cast<std::size_t>(high), 0) {}

  // The walk's high variables, the depths judged.
  std::int32_t depths() const { return high_; }

  bool evaluate_plainly(std::int32_t depth) {
    if (floor_from_ >= 0) return depth >= floor_from_;
    const auto d = static_cast<std::size_t>(depth);
    if (searched_[d] < limits::kSubtreesToJudge) return false;
    const std::uint64_t plain = saturating_multiply(
        saturating_multiply(searched_[d], saturating_power_of_two(high_ - depth)), block_cost_);
    // Every limits::kRejudge-th subtree is walked all the same, so that a depth where pruning
    // begins to pay further on is walked again.
    return spent_[d] > plain && ++swept_[d] % limits::kRejudge != 0;
  }

  void record(std::int32_t depth, std::uint64_t spent) {
    const auto d = static_cast<std::size_t>(depth);
    spent_[d] = spent_[d] + spent < spent_[d] ? UINT64_MAX : spent_[d] + spent;
    ++searched_[d];
  }

 private:
  std::int32_t high_;
  std::int32_t floor_from_;
  std::uint64_t block_cost_;
  std::vector<std::uint64_t> spent_;
  std::vector<std::uint64_t> searched_;
  std::vector<std::uint64_t> swept_;
};

// Every block below a node of the walk at `depth`, in order, in plain two-valued logic: high
// variables 0..depth-1 are fixed in `regs.two`, the rest are written here. Adds to `outcome` the
// evaluations up to and including the subtree's first true lane, or all of them; true when there
// is one. Stops early, returning false, when the budget runs out.
template <std::size_t W>
bool evaluate_blocks(const Program& program, BlockRegisters<W>& regs, std::int32_t depth,
                     SweepBudget& budget, SearchOutcome& outcome) {
  const std::int32_t open = regs.high - depth;
  const std::uint64_t blocks = saturating_power_of_two(open);
  const std::uint64_t cost = block_cost<W>(program.code);
  Words<W> value{};
  for (std::uint64_t j = 0; j < blocks; ++j) {
    // Variable high-1-k is bit k of the block's number; write only the bits that changed.
    for (std::uint64_t changed = j == 0 ? blocks - 1 : j ^ (j - 1); changed != 0;
         changed &= changed - 1) {
      const int k = std::countr_zero(changed);
      regs.set_two(regs.high - 1 - k, ((j >> k) & 1U) != 0 ? kAllOnes : Word{0});
    }
    budget.spend(cost);
    if (budget.exhausted()) return false;
    if (!run_two_valued<W>(program.code, regs.two.data())) continue;
    regs.two_valued(program.result, program.result_negated, value.data());
    const std::int64_t lane = regs.first_lane(value.data());
    if (lane >= 0) {
      outcome.found = true;
      outcome.evaluations += (j << regs.lane_bits) + static_cast<std::uint64_t>(lane) + 1;
      return true;
    }
  }
  outcome.evaluations += regs.subtree_assignments(depth);
  return false;
}

}  // namespace satsweep
