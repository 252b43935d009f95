// Lanes: one bit of a 64-bit word per assignment, a block of W words per evaluation.
//
// Within a block the lowest variables of the search order vary fastest: lane i of word w is the
// assignment whose low bits are 64*w + i. A variable of significance s < 6 is the projection
// pattern kLanePattern[s] in every word; one of significance 6 to 6+log2(W)-1 is a whole word of
// ones or zeros by the word's index; higher variables are constant in the block. Blocks are taken
// in increasing order, so the first true lane found is the first true assignment.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace satsweep {

using Word = std::uint64_t;

inline constexpr Word kAllOnes = ~Word{0};

inline constexpr std::array<Word, 6> kLanePattern = {
    0xAAAAAAAAAAAAAAAAULL, 0xCCCCCCCCCCCCCCCCULL, 0xF0F0F0F0F0F0F0F0ULL,
    0xFF00FF00FF00FF00ULL, 0xFFFF0000FFFF0000ULL, 0xFFFFFFFF00000000ULL,
};

// Value of the variable of significance `s` in word `w` of a block (s below the lane bits).
constexpr Word lane_word(int s, std::size_t w) {
  if (s < 6) return kLanePattern[static_cast<std::size_t>(s)];
  return ((w >> (s - 6)) & 1U) != 0 ? kAllOnes : Word{0};
}

// The live lanes of word 0 when the block holds fewer than 64 assignments.
constexpr Word low_lanes_mask(int lane_bits) {
  return lane_bits >= 6 ? kAllOnes : (Word{1} << (1U << lane_bits)) - 1;
}

}  // namespace satsweep
