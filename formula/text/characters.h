// The characters of a formula: letters, digits and operators. The conversion, the evaluator, the
// compiled program and the small path read them from here alone, so that they all read a text the
// same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace satsweep {

// --- digits: how the evaluation reads numbers ----------------------------------------------

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The low byte of the decimal number that starts at `pos`; wraps instead of overflowing.
inline std::int8_t read_number(std::string_view text, std::size_t pos) {
  unsigned value = 0;
  for (; pos < text.size() && is_digit(text[pos]); ++pos) {
    value = (value * 10U + static_cast<unsigned>(text[pos] - '0')) & 0xFFU;
  }
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

// --- letters: which letters a text holds, and the rank of each in alphabetical order -------

inline constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

inline bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// What `table` holds for the letter `c`, or -1 when `c` is no letter.
inline std::int32_t entry_of_letter(const std::array<std::int32_t, 26>& table, char c) {
  return is_letter(c) ? table[static_cast<std::size_t>(c - 'a')] : -1;
}

// rank[l] is the position of letter "a"+l among the text's distinct letters, or -1 when absent.
struct LetterRanks {
  std::array<std::int32_t, 26> rank{};
  std::int32_t count = 0;
};

namespace letters_detail {
constexpr std::array<std::uint32_t, 256> make_letter_bits() {
  std::array<std::uint32_t, 256> bits{};
  for (std::size_t l = 0; l < kLetters.size(); ++l) {
    bits[static_cast<unsigned char>(kLetters[l])] = std::uint32_t{1} << l;
  }
  return bits;
}
inline constexpr std::array<std::uint32_t, 256> kLetterBit = make_letter_bits();
}  // namespace letters_detail

// Bit l set for each letter "a"+l the text holds. A table, not a test, so that a text of letters
// and operators in no pattern costs no mispredicted branch per byte.
inline std::uint32_t letters_in(std::string_view text) {
  std::uint32_t present = 0;
  for (char c : text) present |= letters_detail::kLetterBit[static_cast<unsigned char>(c)];
  return present;
}

inline LetterRanks rank_letters(std::string_view text) {
  const std::uint32_t present = letters_in(text);
  LetterRanks r;
  for (std::size_t l = 0; l < r.rank.size(); ++l) {
    r.rank[l] = ((present >> l) & 1U) != 0 ? r.count++ : -1;
  }
  return r;
}

// --- operators: the byte that writes each, how many operands it takes and what it means ----

enum class Meaning : std::uint8_t { kNone, kOr, kAnd, kNot };

struct Operator {
  char byte;
  std::uint8_t operands;  // 0 for a byte that is no operator
  Meaning meaning;
};

// "!" is written before its operand and reaches to the end of its group; "+" and "*" stand
// between theirs, share one rank and group from the left.
inline constexpr std::array<Operator, 3> kOperators = {{
    {'+', 2, Meaning::kOr},
    {'*', 2, Meaning::kAnd},
    {'!', 1, Meaning::kNot},
}};

namespace operators_detail {
constexpr std::array<Operator, 256> make_operator_table() {
  std::array<Operator, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = {static_cast<char>(c), 0, Meaning::kNone};
  }
  for (const Operator& op : kOperators) table[static_cast<unsigned char>(op.byte)] = op;
  return table;
}
inline constexpr std::array<Operator, 256> kOperatorOf = make_operator_table();
}  // namespace operators_detail

// The operator that byte `c` writes; `operands` is 0 when it writes none.
constexpr const Operator& operator_of(char c) {
  return operators_detail::kOperatorOf[static_cast<unsigned char>(c)];
}

// The value of a binary operator applied to two truth values.
constexpr bool apply_binary(Meaning m, bool left, bool right) {
  return m == Meaning::kOr ? (left || right) : (left && right);
}

}  // namespace satsweep
