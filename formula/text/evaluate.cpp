// The one-assignment path: count, substitution, stack evaluation and the verdict.

#include <cstdint>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "formula/text/characters.h"
#include "formula/text/substitute.h"
#include "runtime/error_line.h"

namespace satsweep {

// Letters are counted once however often they occur, so "a b + a *" gives 2.
std::int32_t count_variables(const std::string& text) { return rank_letters(text).count; }

std::string substitute_entries(std::string_view text, const std::array<std::int32_t, 26>& entry,
                               const std::vector<std::int32_t>& values) {
  std::string written;
  written.reserve(text.size());
  for (char c : text) {
    const std::int32_t k = entry_of_letter(entry, c);
    // A letter whose rank lies past the end of `values` stays in the text, and evaluate_postfix
    // later meets it as an unbound letter.
    if (k >= 0 && static_cast<std::size_t>(k) < values.size()) {
      written += std::to_string(values[static_cast<std::size_t>(k)]);
    } else {
      written.push_back(c);
    }
  }
  return written;
}

// Ranks come from the text before anything is replaced, so values[k] goes to the k-th distinct
// letter in alphabetical order, not in order of appearance: "c a +" with {0, 1} becomes "1 0 +".
void substitute_values(std::vector<std::int32_t> values, std::string& text) {
  text = substitute_entries(text, rank_letters(text).rank, values);
}

bool evaluate_postfix(std::string text) {
  std::vector<std::int8_t> ST;
  // Kept across tokens, because a token that is no operator pushes the last operator's result
  // again, or 0 before any: "1 0 + (" writes one error line and still ends true.
  std::int32_t res = 0;
  auto pop = [&ST] {  // operands are widened to 32 bits before they are tested
    const std::int8_t v = ST.back();
    ST.pop_back();
    return std::int32_t{v};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '0' || c == '1') {
      ST.push_back(read_number(text, i));
      continue;
    }
    if (c == ' ') continue;
    const Operator& op = operator_of(c);
    if (ST.size() < op.operands) {  // an operator without its operands ends this evaluation
      write_error_lines(1);
      return false;
    }
    if (op.meaning == Meaning::kNot) {
      res = pop() == 1 ? 0 : 1;
    } else if (op.operands == 2) {
      // The right operand was pushed last, so it comes off first.
      const std::int32_t right = pop();
      const std::int32_t left = pop();
      res = apply_binary(op.meaning, left != 0, right != 0) ? 1 : 0;
    } else {
      write_error_lines(1);  // an unbound letter or a "(" left open: it stands for `res`
    }
    ST.push_back(static_cast<std::int8_t>(static_cast<std::uint8_t>(res & 0xFF)));
  }
  // Only the top entry decides; operands left beneath it are ignored, and an empty text is false.
  return !ST.empty() && ST.back() != 0;
}

std::string verdict_text(bool flag) { return flag ? "Exists" : "Not Exists"; }

}  // namespace satsweep
