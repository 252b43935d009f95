// What a search settles about a program, and the arithmetic its counts are kept in.
#pragma once

#include <cstdint>

#include "formula/compile/program.h"

namespace satsweep {

struct SearchOutcome {
  bool found = false;
  // Assignments the one-at-a-time search evaluates: up to and including the first true one, or
  // all of them. Exact only when the search was asked for the first true assignment.
  std::uint64_t evaluations = 0;
};

// a * b, or the largest value when it does not fit.
inline std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  return (b != 0 && a > UINT64_MAX / b) ? UINT64_MAX : a * b;
}

// 2^k, or the largest value when it does not fit.
inline std::uint64_t saturating_power_of_two(std::int64_t k) {
  return k >= 64 ? UINT64_MAX : std::uint64_t{1} << k;
}

// The outcome of a program folded to a constant: its first assignment when true, all of them
// when false.
inline SearchOutcome constant_outcome(const Program& program) {
  const bool found = program.constant_result;
  return {found, found ? 1 : saturating_power_of_two(program.variables)};
}

}  // namespace satsweep
