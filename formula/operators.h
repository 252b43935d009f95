// The operators of a formula: the byte that writes each, how many operands it takes and what it
// means. The conversion, the evaluator, the compiled program and the small path all read this
// one table.
#pragma once

#include <array>
#include <cstdint>

namespace satsweep {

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
