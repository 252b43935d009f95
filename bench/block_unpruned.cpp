// The unpruned block search: every block of 512 lanes evaluated in order, for comparison.

#include <algorithm>
#include <bit>
#include <vector>

#include "bench/search_unpruned.h"
#include "formula/compile/program.h"
#include "formula/sweep/block_eval.h"
#include "formula/sweep/lanes.h"
#include "formula/text/characters.h"

namespace satsweep::bench {
namespace {

// The two constants go together: 8 words of 64 lanes are 512, or 2^9, lanes.
constexpr std::size_t kWords = 8;
constexpr std::int32_t kLaneBits = 9;

// Live lanes of word `w` when a block holds 2^lane_bits assignments.
Word live_mask(std::int32_t lane_bits, std::size_t w) {
  const std::uint64_t lanes = std::uint64_t{1} << lane_bits;
  if (64 * w >= lanes) return 0;
  // With lane_bits 3, word 0 gets 0xFF and the others 0. Full words are handled apart because
  // shifting a 64-bit word by 64 is undefined.
  return lanes - 64 * w >= 64 ? kAllOnes : (Word{1} << (lanes - 64 * w)) - 1;
}

}  // namespace

bool search_unpruned(const std::string& postfix) {
  const LetterRanks ranks = rank_letters(postfix);
  const Program program = compile_program(postfix, ranks.rank, ranks.count);
  if (program.constant) return program.constant_result;
  const std::int32_t n = program.variables;
  const std::int32_t lane_bits = std::min(n, kLaneBits);
  std::vector<Word> regs(std::size_t{program.registers} * kWords);
  for (std::int32_t s = 0; s < lane_bits; ++s) {
    for (std::size_t w = 0; w < kWords; ++w) {
      // The last lane_bits variables vary inside a block. Their registers are filled once, so
      // evaluation must leave them unchanged from block to block.
      regs[static_cast<std::size_t>(n - 1 - s) * kWords + w] = lane_word(s, w);
    }
  }
  const std::uint64_t blocks = std::uint64_t{1} << (n - lane_bits);
  for (std::uint64_t block = 0; block < blocks; ++block) {
    for (std::int32_t v = 0; v < n - lane_bits; ++v) {
      // The leading variables are constant within a block, with variable 0 as the top bit of its
      // number. For n = 12, block 5 (binary 101) sets variables 0 and 2 and clears 1.
      const bool one = ((block >> (n - lane_bits - 1 - v)) & 1U) != 0;
      std::fill_n(regs.begin() + v * static_cast<std::ptrdiff_t>(kWords), kWords,
                  one ? kAllOnes : Word{0});
    }
    if (!run_two_valued<kWords>(program.code, regs.data())) continue;
    const Word flip = program.result_negated ? kAllOnes : Word{0};
    for (std::size_t w = 0; w < kWords; ++w) {
      // Below 9 variables the flip can also set lanes past 2^n, so the mask must come after it.
      if (((regs[program.result * kWords + w] ^ flip) & live_mask(lane_bits, w)) != 0) return true;
    }
  }
  return false;
}

}  // namespace satsweep::bench
