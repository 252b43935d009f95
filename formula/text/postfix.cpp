// Infix to postfix: one shunting-yard pass over the bytes of a formula line, or, for a CNF written
// clause by clause, the text its shape gives.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "formula/formula.h"
#include "formula/text/characters.h"

namespace satsweep {
namespace {

enum class CharClass : unsigned char { kNone, kOperand, kLeft, kRight, kPrefix, kBinary };

// The five classes of a formula's characters; every other byte belongs to none. The operators
// come from their table: one operand makes a prefix operator, two a binary one.
constexpr std::string_view kAlpha = "abcdefghijklmnopqrstuvwxyz01";
constexpr std::string_view kLeft = "(";
constexpr std::string_view kRight = ")";

constexpr std::array<CharClass, 256> make_class_table() {
  std::array<CharClass, 256> table{};
  auto mark = [&table](std::string_view members, CharClass c) {
    for (char m : members) table[static_cast<unsigned char>(m)] = c;
  };
  mark(kAlpha, CharClass::kOperand);
  mark(kLeft, CharClass::kLeft);
  mark(kRight, CharClass::kRight);
  for (const Operator& op : kOperators) {
    table[static_cast<unsigned char>(op.byte)] =
        op.operands == 1 ? CharClass::kPrefix : CharClass::kBinary;
  }
  return table;
}

constexpr std::array<CharClass, 256> kClassOf = make_class_table();

CharClass class_of(char c) { return kClassOf[static_cast<unsigned char>(c)]; }

bool is_binary(char c) { return class_of(c) == CharClass::kBinary; }

// What the conversion writes and keeps: one token for each byte but a ")" or an unknown one, and
// one operator on the stack for each "(", "!", "+" and "*".
struct Bounds {
  std::size_t tokens = 0;
  std::size_t pushes = 0;
};

// Per byte, its token in the low half and its push in the high half of one word, so that a byte
// costs one lookup and one addition.
constexpr std::array<std::uint64_t, 256> make_bound_weights() {
  std::array<std::uint64_t, 256> weights{};
  for (std::size_t c = 0; c < weights.size(); ++c) {
    const CharClass k = kClassOf[c];
    const bool token = k != CharClass::kNone && k != CharClass::kRight;
    const bool push = token && k != CharClass::kOperand;
    weights[c] = (token ? 1U : 0U) | (push ? std::uint64_t{1} << 32 : 0U);
  }
  return weights;
}

constexpr std::array<std::uint64_t, 256> kBoundWeight = make_bound_weights();

Bounds bounds_of(const std::string& line) {
  Bounds b;
  // Chunks short enough that neither half of the sum can carry into the other.
  constexpr std::size_t kChunk = std::size_t{1} << 31;
  for (std::size_t start = 0; start < line.size(); start += kChunk) {
    const std::size_t end = line.size() - start > kChunk ? start + kChunk : line.size();
    std::uint64_t sum = 0;
    for (std::size_t i = start; i < end; ++i)
      sum += kBoundWeight[static_cast<unsigned char>(line[i])];
    b.tokens += sum & 0xFFFFFFFFU;
    b.pushes += sum >> 32;
  }
  return b;
}

// The longest line the shape of a CNF is looked for in: its text is sized by the line, not
// counted, which is only worth its room on lines of ordinary length.
constexpr std::size_t kMostClauseLineBytes = std::size_t{1} << 20;

bool inert(const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (class_of(bytes[i]) != CharClass::kNone) return false;
  }
  return true;
}

// The commonest line of all, a CNF written clause by clause: "(l+...+l)*...*(l+...+l)", each
// literal an operand or "(!x)", perhaps with bytes that take no part (a "\r") at its end. Its
// postfix text is known from its shape: the literals in order, a "!" after each negated one, a
// "+" after each one but the first of its clause, and a "*" after each clause but the first.
// That costs no operator stack, and no branch on which literals are negated. False, with `res`
// of no use, for a line of any other shape.
bool clause_line_postfix(const std::string& line, std::string& res) {
  const std::size_t n = line.size();
  const char* const p = line.c_str();  // a "\0" at p[n] ends every test below
  if (n > kMostClauseLineBytes || p[0] != '(') return false;
  res.assign(2 * n + 4, ' ');  // room for a "!" after every literal
  char* out = res.data();
  std::size_t i = 0;
  for (bool first_clause = true;; first_clause = false) {
    if (p[i] != '(') return false;
    ++i;
    for (bool first_literal = true;; first_literal = false) {
      const bool negated = p[i] == '(';
      const char x = negated ? p[std::min(i + 2, n)] : p[i];
      const bool shaped = class_of(x) == CharClass::kOperand &&
                          (!negated || (p[i + 1] == '!' && p[std::min(i + 3, n)] == ')'));
      if (!shaped) return false;
      out[0] = x;
      out[2] = '!';
      out += negated ? 4 : 2;
      i += negated ? 4 : 1;
      if (!first_literal) {
        *out = '+';
        out += 2;
      }
      if (p[i] != '+') break;
      ++i;
    }
    if (p[i] != ')') return false;
    ++i;
    if (!first_clause) {
      *out = '*';
      out += 2;
    }
    if (inert(p + i, n - i)) break;
    if (p[i] != '*') return false;
    ++i;
  }
  res.resize(static_cast<std::size_t>(out - res.data()));
  return true;
}

}  // namespace

// Invariant between two characters: the stack holds only "(", "!", "+" and "*", and no "+" or "*"
// lies directly on another "+" or "*" (a binary operator pops its equal before it is pushed,
// which makes "+" and "*" group from the left). "!" is never popped by a binary operator, so it
// stays until the ")" of its group or the end of the line.
//
// Every token is one store of its byte into a text already filled with spaces, and the stack is
// an array sized for every push, with a bottom that is no operator: the common paths carry no
// test of room or of an empty stack. A "+" or "*" pops at most one binary operator (by the
// invariant), which it does without a branch.
std::string infix_to_postfix(const std::string& line) {
  std::string res;
  if (clause_line_postfix(line, res)) return res;
  const Bounds bounds = bounds_of(line);
  // The room a line that looked like a CNF at first took is reused: it holds every token.
  res.assign(2 * bounds.tokens, ' ');
  // Uninitialised: what a line never pushes is never touched.
  const auto stack = std::make_unique_for_overwrite<char[]>(bounds.pushes + 1);
  char* out = res.data();
  char* const bottom = stack.get();
  char* top = bottom;  // the last operator pushed; *bottom is none
  *bottom = ' ';
  for (char s : line) {
    const CharClass k = class_of(s);
    if (k == CharClass::kOperand) {
      *out = s;
      out += 2;
    } else if (k == CharClass::kBinary) {
      const bool pops = is_binary(*top);
      *out = *top;
      out += pops ? 2 : 0;
      top -= pops ? 1 : 0;
      *++top = s;
    } else if (k == CharClass::kLeft || k == CharClass::kPrefix) {
      *++top = s;
    } else if (k == CharClass::kRight) {
      while (top != bottom && *top != '(') {
        *out = *top--;
        out += 2;
      }
      if (top != bottom) --top;  // the matching "("; a stray ")" is passed over
    }
  }
  while (top != bottom) {
    *out = *top--;
    out += 2;
  }
  res.resize(static_cast<std::size_t>(out - res.data()));
  return res;
}

}  // namespace satsweep
