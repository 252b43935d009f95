// A compiled program run on one assignment, one bool per register: the meaning that the faster
// searches and the rewrites of a program are held to.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formula/compile/program.h"

namespace satsweep::test {

// The program's value at the assignment with this index (variable 0 the most significant bit).
inline bool program_value(const Program& program, std::uint64_t index) {
  if (program.constant) return program.constant_result;
  std::vector<bool> reg(program.registers, false);
  const auto n = static_cast<std::uint32_t>(program.variables);
  for (std::uint32_t v = 0; v < n; ++v) reg[v] = n - 1 - v < 64 && ((index >> (n - 1 - v)) & 1U);
  for (const Instruction& ins : program.code) {
    const bool y = reg[ins.b] != (ins.negate_b != 0);
    const bool x = reg[ins.a] != (ins.negate_a != 0);
    if (ins.is_copy != 0) {
      reg[ins.a] = y;
    } else if (ins.is_xor != 0) {
      reg[ins.a] = x != y;
    } else {
      reg[ins.a] = ins.is_or != 0 ? (x || y) : (x && y);
    }
  }
  return reg[program.result] != program.result_negated;
}

// 1 + the index of the first true assignment, or nothing when there is none.
inline std::optional<std::uint64_t> first_true_evaluations(const Program& program) {
  const std::uint64_t all = std::uint64_t{1} << program.variables;
  for (std::uint64_t index = 0; index < all; ++index) {
    if (program_value(program, index)) return index + 1;
  }
  return std::nullopt;
}

}  // namespace satsweep::test
