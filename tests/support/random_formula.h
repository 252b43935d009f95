// A random well-formed formula for tests that hold one search against another on seeded lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace satsweep::test {

// A formula of `leaves` leaves over the first `letters` letters, built without recursion (so that
// long ones cannot overflow the stack): a stack of finished operands combined by random
// operators, some negated, and what is left joined at the end. A leaf is the constant 0 or 1
// once in `constant_odds` (always when there are no letters), so that constants reach every
// operator. The draws from `rng` are part of each caller's seeded sequence: keep their order.
inline std::string random_formula(std::mt19937_64& rng, int letters, int leaves,
                                  int constant_odds) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
  std::vector<std::string> parts;
  for (int i = 0; i < leaves; ++i) {
    std::string leaf = letters > 0 && pick(constant_odds) != 0
                           ? std::string(1, static_cast<char>('a' + pick(letters)))
                           : std::string(1, static_cast<char>('0' + pick(2)));
    if (pick(3) == 0) leaf = "(!" + leaf + ")";
    parts.push_back(leaf);
    while (parts.size() >= 2 && pick(2) == 0) {
      const std::string right = parts.back();
      parts.pop_back();
      parts.back() = "(" + parts.back() + (pick(2) == 0 ? "+" : "*") + right + ")";
      if (pick(4) == 0) parts.back() = "!" + parts.back();
    }
  }
  std::string line = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) line += (pick(2) == 0 ? "*" : "+") + parts[i];
  return line;
}

// ((((a*b)+c)*d)+...: `operators` operators alternating between "*" and "+", over `letters` in
// turn. Each operator makes a subformula of its own, met nowhere else, however many there are.
inline std::string alternating_chain(const std::string& letters, std::size_t operators) {
  std::string chain(operators, '(');
  chain += letters[0];
  for (std::size_t i = 0; i < operators; ++i) {
    chain += i % 2 == 0 ? '*' : '+';
    chain += letters[(i + 1) % letters.size()];
    chain += ')';
  }
  return chain;
}

}  // namespace satsweep::test
