// Circuits spelled as lines of the formula grammar: an adder and a comparator, each in two
// architectures, for miters whose two sides compute one function in two ways. Every subformula is
// parenthesised, so that "!" reaches no further than the operand it negates.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace satsweep::test {

inline std::string negation(const std::string& x) { return "(!" + x + ")"; }
inline std::string either(const std::string& x, const std::string& y) {
  return "(" + x + "+" + y + ")";
}
inline std::string both(const std::string& x, const std::string& y) {
  return "(" + x + "*" + y + ")";
}
inline std::string differs(const std::string& x, const std::string& y) {
  return either(both(x, negation(y)), both(negation(x), y));
}
inline std::string same(const std::string& x, const std::string& y) {
  return either(both(x, y), both(negation(x), negation(y)));
}

// Two operands of `bits` bits, bit 0 the least significant: a's bit i is letter i, b's letter
// bits + i, and the carry in of an adder the letter after them.
struct Operands {
  int bits;
  std::string a(int i) const { return letter(i); }
  std::string b(int i) const { return letter(bits + i); }
  std::string carry_in() const { return letter(2 * bits); }
  static std::string letter(int i) { return std::string(1, static_cast<char>('a' + i)); }
};

// The carries c_0 (the carry in) to c_bits, each from the one below.
inline std::vector<std::string> ripple_carries(const Operands& ops) {
  std::vector<std::string> carries{ops.carry_in()};
  for (int i = 0; i < ops.bits; ++i) {
    const std::string generate = both(ops.a(i), ops.b(i));
    carries.push_back(either(generate, both(carries.back(), either(ops.a(i), ops.b(i)))));
  }
  return carries;
}

// The same carries, each from the operands alone: c_i is the "or" over j < i of bit j's generate
// and every propagate above it, the carry in being the generate below bit 0.
inline std::vector<std::string> lookahead_carries(const Operands& ops) {
  std::vector<std::string> carries{ops.carry_in()};
  for (int i = 1; i <= ops.bits; ++i) {
    std::string carry = ops.carry_in();
    for (int k = 0; k < i; ++k) carry = both(carry, either(ops.a(k), ops.b(k)));
    for (int j = 0; j < i; ++j) {
      std::string term = both(ops.a(j), ops.b(j));
      for (int k = j + 1; k < i; ++k) term = both(term, either(ops.a(k), ops.b(k)));
      carry = either(carry, term);
    }
    carries.push_back(carry);
  }
  return carries;
}

// The carry out of a + b with these carries, then the sum bits.
inline std::vector<std::string> adder_outputs(const Operands& ops,
                                              const std::vector<std::string>& carries) {
  std::vector<std::string> outputs{carries.back()};
  for (int i = 0; i < ops.bits; ++i) {
    outputs.push_back(differs(differs(ops.a(i), ops.b(i)), carries[static_cast<std::size_t>(i)]));
  }
  return outputs;
}

// "a < b" and "a > b".
struct Comparison {
  std::string less;
  std::string greater;
};

// From the bottom: bit i decides where the operands differ there, else the bits below do.
inline Comparison compare_from_bottom(const Operands& ops) {
  Comparison c{both(negation(ops.a(0)), ops.b(0)), both(ops.a(0), negation(ops.b(0)))};
  for (int i = 1; i < ops.bits; ++i) {
    const std::string equal = negation(differs(ops.a(i), ops.b(i)));
    c.less = either(both(negation(ops.a(i)), ops.b(i)), both(equal, c.less));
    c.greater = either(both(ops.a(i), negation(ops.b(i))), both(equal, c.greater));
  }
  return c;
}

// From the top: the "or" over the bits of "the bits above are equal and this one differs". In
// "less", bit 0 compares as `lowest_less` (a's 0 and b's 1 when empty), and its term is flipped
// where `flipped_where` holds (nowhere when empty): a side that is wrong on those inputs only.
inline Comparison compare_from_top(const Operands& ops, const std::string& lowest_less = "",
                                   const std::string& flipped_where = "") {
  Comparison c;
  for (int i = ops.bits - 1; i >= 0; --i) {
    std::string less = both(negation(ops.a(i)), ops.b(i));
    if (i == 0 && !lowest_less.empty()) less = lowest_less;
    std::string greater = both(ops.a(i), negation(ops.b(i)));
    for (int k = i + 1; k < ops.bits; ++k) {
      less = both(same(ops.a(k), ops.b(k)), less);
      greater = both(same(ops.a(k), ops.b(k)), greater);
    }
    if (i == 0 && !flipped_where.empty()) less = differs(less, flipped_where);
    c.less = c.less.empty() ? less : either(c.less, less);
    c.greater = c.greater.empty() ? greater : either(c.greater, greater);
  }
  return c;
}

// True where some output of one side differs from the same output of the other.
inline std::string miter_of(const std::vector<std::string>& first,
                            const std::vector<std::string>& second) {
  std::string miter;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const std::string output = differs(first[i], second[i]);
    miter = miter.empty() ? output : either(miter, output);
  }
  return miter;
}

}  // namespace satsweep::test
