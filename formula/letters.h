// Which letters a text holds, and the rank of each among them in alphabetical order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace satsweep {

inline constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

inline bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// rank[l] is the position of letter "a"+l among the text's distinct letters, or -1 when absent.
struct LetterRanks {
  std::array<std::int32_t, 26> rank{};
  std::int32_t count = 0;
};

inline LetterRanks rank_letters(std::string_view text) {
  std::array<bool, 26> present{};
  for (char c : text) {
    if (is_letter(c)) present[static_cast<std::size_t>(c - 'a')] = true;
  }
  LetterRanks r;
  for (std::size_t l = 0; l < present.size(); ++l) {
    r.rank[l] = present[l] ? r.count++ : -1;
  }
  return r;
}

}  // namespace satsweep
