// Lines over at most six free variables: every assignment fits in one word, so the stack
// evaluation itself runs once on 64 lanes, straight from the text, with nothing compiled or
// allocated. It follows the compiled program character for character, and gives up (leaving the
// line to it) where the two could differ: a number of more than one digit, or a deep stack.

#include "formula/sweep/small_search.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "formula/sweep/lanes.h"
#include "formula/text/characters.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

constexpr std::size_t kMaxDepth = limits::kMaxSmallDepth;

}  // namespace

bool small_search(const std::string& text, const LetterVariables& letter_variable,
                  std::int32_t variables, SmallOutcome& out) {
  if (variables > 6) return false;
  std::array<Word, kMaxDepth> stack;
  std::size_t depth = 0;
  Word last_result = 0;  // what a character the evaluation does not know stands for
  std::uint64_t errors = 0;
  bool short_of_operands = false;
  for (std::size_t i = 0; i < text.size() && !short_of_operands; ++i) {
    const char c = text[i];
    const std::int32_t var = entry_of_letter(letter_variable, c);
    if (c == ' ') continue;
    const Operator& op = operator_of(c);
    if (op.operands != 0) {
      short_of_operands = depth < op.operands;
      if (short_of_operands) break;
      if (op.meaning == Meaning::kNot) {
        stack[depth - 1] = ~stack[depth - 1];
      } else {
        --depth;
        stack[depth - 1] = op.meaning == Meaning::kAnd ? stack[depth - 1] & stack[depth]
                                                       : stack[depth - 1] | stack[depth];
      }
      last_result = stack[depth - 1];
      continue;
    }
    if (depth == kMaxDepth) return false;
    if (c == '0' || c == '1') {
      if (i + 1 < text.size() && is_digit(text[i + 1])) return false;
      stack[depth++] = c == '1' ? kAllOnes : Word{0};
    } else if (var >= 0) {
      stack[depth++] = kLanePattern[static_cast<std::size_t>(variables - 1 - var)];
    } else {
      ++errors;
      stack[depth++] = last_result;
    }
  }
  const Word lanes =
      short_of_operands || depth == 0 ? 0 : stack[depth - 1] & low_lanes_mask(variables);
  out.errors_per_evaluation = errors + (short_of_operands ? 1 : 0);
  out.outcome.found = lanes != 0;
  out.outcome.evaluations = lanes != 0 ? static_cast<std::uint64_t>(std::countr_zero(lanes)) + 1
                                       : std::uint64_t{1} << variables;
  return true;
}

}  // namespace satsweep
