#include "formula/compile/clauses.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/text/characters.h"
#include "runtime/limits.h"
#include "runtime/release.h"

namespace satsweep {
namespace {

// A stack entry of the scan: a literal, or a clause, or an "and" of clauses, with the letters a
// literal or clause reads (plain and negated).
struct ScannedPart {
  enum Kind : std::uint8_t { kLiteral, kClause, kAnd };
  Kind kind;
  std::uint32_t literals;
  ClauseMasks masks;
};

// What each byte is to the scan. A table made once per text, so that a byte costs one lookup.
enum class ScanToken : std::uint8_t { kOther, kSpace, kLetter, kNot, kOr, kAnd };

std::array<ScanToken, 256> scan_tokens(const LetterVariables& letter_variable) {
  std::array<ScanToken, 256> token;
  token.fill(ScanToken::kOther);
  token[static_cast<unsigned char>(' ')] = ScanToken::kSpace;
  for (const Operator& op : kOperators) {
    token[static_cast<unsigned char>(op.byte)] = op.meaning == Meaning::kNot  ? ScanToken::kNot
                                                 : op.meaning == Meaning::kOr ? ScanToken::kOr
                                                                              : ScanToken::kAnd;
  }
  for (std::size_t l = 0; l < letter_variable.size(); ++l) {
    const std::int32_t var = letter_variable[l];
    if (var >= 0 && var < 64) token[static_cast<unsigned char>(kLetters[l])] = ScanToken::kLetter;
  }
  return token;
}

// Collects the clauses an "and" takes while their program stays within its bound.
class ClauseList {
 public:
  ClauseList(std::vector<ClauseMasks>& clauses, std::size_t most_instructions)
      : clauses_(clauses), most_(most_instructions) {}
  void take(const ScannedPart& part) {
    if (part.kind != ScannedPart::kClause || over_) return;
    // A clause of k literals costs k instructions and an "and".
    instructions_ += std::size_t{part.literals} + 1;
    over_ = instructions_ > most_;
    if (over_) {
      release(clauses_);
    } else {
      clauses_.push_back(part.masks);
    }
  }

 private:
  std::vector<ClauseMasks>& clauses_;
  std::size_t most_;
  std::size_t instructions_ = 0;
  bool over_ = false;
};

// One clause's "or" into register `dst`: a copy of its first literal, then an "or" per literal,
// in the order of their variables. One pass over them, so that how many are negated costs no
// branch.
void write_clause(const ClauseMasks& clause, std::uint32_t dst, std::vector<Instruction>& code) {
  assert((clause.positive & clause.negative) == 0);
  std::uint32_t is_copy = 1;
  for (std::uint64_t m = clause.support(); m != 0; m &= m - 1) {
    const auto var = static_cast<std::uint32_t>(std::countr_zero(m));
    const auto negated = static_cast<std::uint32_t>((clause.negative >> var) & 1U);
    code.push_back({dst, 1 - is_copy, 0, negated, 0, var, is_copy, 0, 0});
    is_copy = 0;
  }
}

bool scan_plain_cnf(std::string_view text, const LetterVariables& letter_variable,
                    const std::array<ScanToken, 256>& token, ClauseList& list) {
  std::vector<ScannedPart> stack;
  stack.reserve(16);
  auto token_at = [&](std::size_t i) { return token[static_cast<unsigned char>(text[i])]; };
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = text[i];
    const ScanToken t = token_at(i);
    if (t == ScanToken::kSpace) continue;
    if (t == ScanToken::kLetter) {
      // The stack holds at most as many parts as the structure takes operands.
      if (stack.size() > limits::kMaxStructureOperators) return false;
      const auto var =
          static_cast<std::uint32_t>(letter_variable[static_cast<std::size_t>(ch - 'a')]);
      const std::uint64_t bit = std::uint64_t{1} << var;
      // A "!" right behind the letter (past one space) is taken with it, without a branch:
      // which literals are negated follows no pattern.
      const std::size_t last = n - 1;
      std::size_t next = std::min(i + 1, last);
      next = std::min(next + static_cast<std::size_t>(text[next] == ' '), last);
      const auto negated =
          static_cast<std::uint64_t>(next > i && token_at(next) == ScanToken::kNot);
      const std::uint64_t negated_mask = 0 - negated;
      i += (next - i) & negated_mask;
      stack.push_back({ScannedPart::kLiteral, 1, {bit & ~negated_mask, bit & negated_mask}});
      continue;
    }
    if (t == ScanToken::kOther || stack.size() < (t == ScanToken::kNot ? 1U : 2U)) return false;
    ScannedPart& top = stack.back();
    if (t == ScanToken::kNot) {
      if (top.kind != ScannedPart::kLiteral) return false;
      std::swap(top.masks.positive, top.masks.negative);
      continue;
    }
    const ScannedPart right = top;
    stack.pop_back();
    ScannedPart& left = stack.back();
    if (t == ScanToken::kOr) {
      if (left.kind == ScannedPart::kAnd || right.kind == ScannedPart::kAnd ||
          (left.masks.support() & right.masks.support()) != 0) {
        return false;
      }
      left = {
          ScannedPart::kClause,
          left.literals + right.literals,
          {left.masks.positive | right.masks.positive, left.masks.negative | right.masks.negative}};
    } else {
      // A unit clause may fold with its neighbours: such a text is left to the compiler.
      if (left.kind == ScannedPart::kLiteral || right.kind == ScannedPart::kLiteral) return false;
      list.take(left);
      list.take(right);
      left = {ScannedPart::kAnd, 0, {}};
    }
  }
  return stack.size() == 1;
}

// The text the conversion writes for a CNF of two clauses or more written clause by clause, read
// without a stack: "x " or "x ! " for each literal, "+ " behind each literal of a clause but the
// first, and "* " behind each clause but the first ("C1 C2 * C3 * ..."). Each clause is taken as
// the general scan takes it, in the same order. kOther, with `list` of no use, for a text of any
// other shape, a clause of one literal or a letter twice in a clause among them: the general scan
// decides those.
enum class ClauseText : std::uint8_t { kRead, kOther };

class ClauseTextReader {
 public:
  ClauseTextReader(std::string_view text, const LetterVariables& letter_variable,
                   const std::array<ScanToken, 256>& token)
      : text_(text), letter_variable_(letter_variable), token_(token) {}

  ClauseText read(ClauseList& list) {
    for (std::size_t clauses = 0;; ++clauses) {
      ScannedPart clause{ScannedPart::kClause, 0, {}};
      if (!read_clause(clause)) return ClauseText::kOther;
      list.take(clause);
      if (clauses == 0) continue;  // the second clause follows the first with no "*" between
      if (!read_operator('*')) return ClauseText::kOther;
      if (at_ == text_.size()) return ClauseText::kRead;
    }
  }

 private:
  // The literal at `at_`, as the bit of its variable and the bytes it takes; 0 bytes when there
  // is none.
  struct Literal {
    std::uint64_t bit = 0;
    bool negated = false;
    std::size_t bytes = 0;
  };

  Literal literal_at(std::size_t at) const {
    const std::size_t n = text_.size();
    if (at + 1 >= n || token_[static_cast<unsigned char>(text_[at])] != ScanToken::kLetter ||
        text_[at + 1] != ' ') {
      return {};
    }
    const auto var =
        static_cast<std::uint32_t>(letter_variable_[static_cast<std::size_t>(text_[at] - 'a')]);
    const bool negated = at + 3 < n && text_[at + 2] == '!' && text_[at + 3] == ' ';
    return {std::uint64_t{1} << var, negated, negated ? std::size_t{4} : std::size_t{2}};
  }

  bool operator_at(std::size_t at, char op) const {
    return at + 1 < text_.size() && text_[at] == op && text_[at + 1] == ' ';
  }

  bool read_operator(char op) {
    if (!operator_at(at_, op)) return false;
    at_ += 2;
    return true;
  }

  // Which literals are negated follows no pattern: a mask, not a branch.
  static void add(ScannedPart& clause, const Literal& l) {
    const std::uint64_t negated = 0 - static_cast<std::uint64_t>(l.negated);
    clause.masks.positive |= l.bit & ~negated;
    clause.masks.negative |= l.bit & negated;
    ++clause.literals;
  }

  // A literal, then literals each followed by "+": the next letter not followed by one begins
  // the next clause.
  bool read_clause(ScannedPart& clause) {
    const Literal first = literal_at(at_);
    if (first.bytes == 0) return false;
    add(clause, first);
    at_ += first.bytes;
    for (;;) {
      const Literal next = literal_at(at_);
      if (next.bytes == 0 || !operator_at(at_ + next.bytes, '+')) break;
      if ((clause.masks.support() & next.bit) != 0) return false;
      add(clause, next);
      at_ += next.bytes + 2;
    }
    return clause.literals >= 2;
  }

  std::string_view text_;
  const LetterVariables& letter_variable_;
  const std::array<ScanToken, 256>& token_;
  std::size_t at_ = 0;
};

}  // namespace

bool read_plain_cnf(std::string_view text, const LetterVariables& letter_variable,
                    std::vector<ClauseMasks>& clauses, std::size_t most_instructions) {
  clauses.clear();
  // A clause takes two literals or more: "a b + " and its "* ", so a text of n bytes holds at
  // most n / 8 + 1, and the program's bound holds at most a third as many as its instructions.
  // Reserved at once, they are not copied as the list grows.
  const std::size_t room = std::min(text.size() / 8, most_instructions / 3) + 1;
  clauses.reserve(room);
  const std::array<ScanToken, 256> token = scan_tokens(letter_variable);
  {
    ClauseList list(clauses, most_instructions);
    if (ClauseTextReader(text, letter_variable, token).read(list) == ClauseText::kRead) {
      return true;
    }
  }
  clauses.clear();
  clauses.reserve(room);
  ClauseList list(clauses, most_instructions);
  const bool cnf = scan_plain_cnf(text, letter_variable, token, list);
  // A single clause is taken by no "and"; what a text that is no CNF left is of no use.
  if (!cnf) clauses.clear();
  return cnf;
}

Program program_of_clauses(std::vector<ClauseMasks> clauses, std::int32_t variables) {
  Program p;
  p.variables = variables;
  const auto result = static_cast<std::uint32_t>(variables);
  const std::uint32_t clause = result + 1;
  p.registers = clause + 1;
  p.result = result;
  // Room for clauses of three literals and their "and"s, the width most CNFs have; wider ones
  // grow the code as it is written.
  p.code.reserve(4 * clauses.size());
  for (std::size_t k = 0; k < clauses.size(); ++k) {
    write_clause(clauses[k], k == 0 ? result : clause, p.code);
    if (k > 0) p.code.push_back({result, 0, 0, 0, 0, clause, 0, 0, 0});
  }
  p.clauses = std::move(clauses);
  return p;
}

}  // namespace satsweep
