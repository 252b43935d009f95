// Infix to postfix: one shunting-yard pass over the bytes of a formula line.

#include <array>
#include <string>
#include <string_view>

#include "formula/formula.h"

namespace satsweep {
namespace {

enum class CharClass : unsigned char { kNone, kOperand, kLeft, kRight, kPrefix, kBinary };

// The five classes of a formula's characters; every other byte belongs to none.
constexpr std::string_view kAlpha = "abcdefghijklmnopqrstuvwxyz01";
constexpr std::string_view kLeft = "(";
constexpr std::string_view kRight = ")";
constexpr std::string_view kPrefixOper = "!";
constexpr std::string_view kOper = "+*";

constexpr std::array<CharClass, 256> make_class_table() {
  std::array<CharClass, 256> table{};
  auto mark = [&table](std::string_view members, CharClass c) {
    for (char m : members) table[static_cast<unsigned char>(m)] = c;
  };
  mark(kAlpha, CharClass::kOperand);
  mark(kLeft, CharClass::kLeft);
  mark(kRight, CharClass::kRight);
  mark(kPrefixOper, CharClass::kPrefix);
  mark(kOper, CharClass::kBinary);
  return table;
}

constexpr std::array<CharClass, 256> kClassOf = make_class_table();

CharClass class_of(char c) { return kClassOf[static_cast<unsigned char>(c)]; }

bool is_binary(char c) { return class_of(c) == CharClass::kBinary; }

// Appends a token to text whose capacity the caller has reserved.
void emit(std::string& res, char c) {
  const char token[2] = {c, ' '};
  res.append(token, 2);
}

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
std::string infix_to_postfix(std::string line) {
  std::string res;
  res.reserve(token_bound(line));
  std::string St;  // operator stack, top at the back
  for (char s : line) {
    switch (class_of(s)) {
      case CharClass::kOperand:
        emit(res, s);
        break;
      case CharClass::kLeft:
      case CharClass::kPrefix:
        St.push_back(s);
        break;
      case CharClass::kRight:
        while (!St.empty() && St.back() != '(') {
          emit(res, St.back());
          St.pop_back();
        }
        if (!St.empty()) St.pop_back();  // the matching "("; a stray ")" is passed over
        break;
      case CharClass::kBinary:
        while (!St.empty() && is_binary(St.back())) {
          emit(res, St.back());
          St.pop_back();
        }
        St.push_back(s);
        break;
      case CharClass::kNone:
        break;
    }
  }
  while (!St.empty()) {
    emit(res, St.back());
    St.pop_back();
  }
  return res;
}

}  // namespace satsweep
