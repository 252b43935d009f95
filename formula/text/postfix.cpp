// Infix to postfix: one shunting-yard pass over the bytes of a formula line.

#include <array>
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

// Writes tokens into a text sized beforehand for all of them and filled with spaces, so that a
// token is one store and the space behind it is already in place.
class TokenWriter {
 public:
  explicit TokenWriter(std::size_t bound) : text_(bound, ' '), next_(0) {}
  void emit(char c) {
    text_[next_] = c;
    next_ += 2;
  }
  std::string finish() {
    text_.resize(next_);
    return std::move(text_);
  }

 private:
  std::string text_;
  std::size_t next_;
};

// Every token comes from one byte of the line, so this bounds the text's length.
std::size_t token_bound(const std::string& line) {
  std::size_t tokens = 0;
  for (char c : line) {
    const CharClass k = class_of(c);
    tokens += (k != CharClass::kNone && k != CharClass::kRight) ? 1 : 0;
  }
  return 2 * tokens;
}

}  // namespace

// Invariant between two characters: `St` holds only "(", "!", "+" and "*", and no "+" or "*"
// lies directly on another "+" or "*" (a binary operator pops its equal before it is pushed,
// which makes "+" and "*" group from the left). "!" is never popped by a binary operator, so it
// stays until the ")" of its group or the end of the line.
std::string infix_to_postfix(const std::string& line) {
  TokenWriter res(token_bound(line));
  std::string St;  // operator stack, top at the back
  for (char s : line) {
    switch (class_of(s)) {
      case CharClass::kOperand:
        res.emit(s);
        break;
      case CharClass::kLeft:
      case CharClass::kPrefix:
        St.push_back(s);
        break;
      case CharClass::kRight:
        while (!St.empty() && St.back() != '(') {
          res.emit(St.back());
          St.pop_back();
        }
        if (!St.empty()) St.pop_back();  // the matching "("; a stray ")" is passed over
        break;
      case CharClass::kBinary:
        while (!St.empty() && is_binary(St.back())) {
          res.emit(St.back());
          St.pop_back();
        }
        St.push_back(s);
        break;
      case CharClass::kNone:
        break;
    }
  }
  while (!St.empty()) {
    res.emit(St.back());
    St.pop_back();
  }
  return res.finish();
}

}  // namespace satsweep
