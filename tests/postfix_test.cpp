// infix_to_postfix: the ranks of the grammar, the scope of "!", what becomes of parentheses and of
// characters that take no part.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formula/formula.h"

namespace satsweep {
namespace {

struct PostfixCase {
  const char* name;
  std::string line;
  std::string postfix;
};

std::ostream& operator<<(std::ostream& os, const PostfixCase& c) {
  return os << "\"" << c.line << "\" -> \"" << c.postfix << "\"";
}

class PostfixTest : public ::testing::TestWithParam<PostfixCase> {};

TEST_P(PostfixTest, GivesPostfixText) {
  const PostfixCase& c = GetParam();
  std::string line = c.line;
  EXPECT_EQ(infix_to_postfix(line), c.postfix);
  EXPECT_EQ(line, c.line);
}

std::string case_name(const ::testing::TestParamInfo<PostfixCase>& info) { return info.param.name; }

// The worked examples: "+" and "*" share one rank and group from the left, "!" is never popped by
// a following "+" or "*" and so reaches to the end of its group.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, PostfixTest,
    ::testing::Values(PostfixCase{"NotOnLastOperand", "a*!b", "a b ! * "},
                      PostfixCase{"NotReachesToLineEnd", "!a*b", "a b * ! "},
                      PostfixCase{"NotInParentheses", "(!a)*b", "a ! b * "},
                      PostfixCase{"OrThenAndGroupsLeft", "a+b*c", "a b + c * "},
                      PostfixCase{"AndThenOrGroupsLeft", "a*b+c", "a b * c + "},
                      PostfixCase{"NotOverOrToLineEnd", "a*!b+c", "a b c + ! * "},
                      PostfixCase{"NestedNotsToLineEnd", "!a+!b", "a b ! + ! "},
                      PostfixCase{"DoubleNot", "!!a", "a ! ! "},
                      PostfixCase{"NestedGroups", "(a+(b*!c))*d", "a b c ! * + d * "},
                      PostfixCase{"ConstantsOnly", "1*!0", "1 0 ! * "}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    DroppedCharacters, PostfixTest,
    ::testing::Values(PostfixCase{"EmptyLine", "", ""}, PostfixCase{"OnlyBlanks", "  \t ", ""},
                      // The blanks and the 2 vanish; the "+" is left with one operand.
                      PostfixCase{"BlanksAndOtherDigits", "a + 2 * b", "a + b * "},
                      PostfixCase{"UpperCaseIsNoVariable", "A+b", "b + "},
                      PostfixCase{"CarriageReturn", "a*b\r", "a b * "},
                      PostfixCase{"HighBytes",
                                  "\xCE\xF8"
                                  "a\xFF",
                                  "a "}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Parentheses, PostfixTest,
    ::testing::Values(PostfixCase{"ClosedLeaveNoToken", "((a))", "a "},
                      PostfixCase{"CloseEmitsNotOfGroup", "(!a+b)*c", "a b + ! c * "},
                      // An open "(" comes out in the final emptying, after what was pushed above it
                      // and before what was pushed below it.
                      PostfixCase{"UnclosedAtStart", "(a+b", "a b + ( "},
                      PostfixCase{"UnclosedInside", "a*(b+c", "a b c + ( * "},
                      PostfixCase{"TwoUnclosed", "((a", "a ( ( "},
                      PostfixCase{"UnclosedAfterNot", "!(a", "a ( ! "}),
    case_name);

// A ")" with no "(" open emits the operator stack and is then passed over; it must neither pop an
// empty stack nor stop later operators from grouping as usual.
INSTANTIATE_TEST_SUITE_P(StrayClose, PostfixTest,
                         ::testing::Values(PostfixCase{"AtLineEnd", "a+b)", "a b + "},
                                           PostfixCase{"OnEmptyStack", ")a", "a "},
                                           PostfixCase{"ThenOperator", "a+b)*c", "a b + c * "},
                                           PostfixCase{"EmitsPendingNot", "!a)*b", "a ! b * "},
                                           PostfixCase{"AfterClosedGroup", "(a))+b", "a b + "},
                                           PostfixCase{"BeforeOpenGroup", "a)(b", "a b ( "}),
                         case_name);

// Nothing checks the sequence of tokens.
INSTANTIATE_TEST_SUITE_P(Malformed, PostfixTest,
                         ::testing::Values(PostfixCase{"TwoOperands", "ab", "a b "},
                                           PostfixCase{"NotBetweenOperands", "a!b", "a b ! "},
                                           PostfixCase{"LoneNot", "!", "! "},
                                           PostfixCase{"LoneOr", "+", "+ "},
                                           PostfixCase{"TwoBinaryInARow", "a+*b", "a + b * "},
                                           PostfixCase{"RepeatedLetter", "a*a*a", "a a * a * "}),
                         case_name);

// A CNF written clause by clause, the commonest line, and lines that begin as one and end in
// another shape.
INSTANTIATE_TEST_SUITE_P(
    ClauseByClause, PostfixTest,
    ::testing::Values(PostfixCase{"OneClause", "(a+b)", "a b + "},
                      PostfixCase{"NegatedLiterals", "(a+(!b))*(b+c+(!a))",
                                  "a b ! + b c + a ! + * "},
                      PostfixCase{"UnitClauses", "(a)*((!b))*(c)", "a b ! * c * "},
                      PostfixCase{"ConstantsAndCarriageReturn", "(1+(!0))*(z)\r", "1 0 ! + z * "},
                      PostfixCase{"NotWithoutItsParentheses", "(a+!b)*(c+d)", "a b ! + c d + * "},
                      PostfixCase{"ShapeLeftAtTheEnd", "(a+b)*c", "a b + c * "},
                      PostfixCase{"LastClauseUnclosed", "(a+b)*(c", "a b + c ( * "},
                      PostfixCase{"TrailingAnd", "(a+b)*", "a b + * "}),
    case_name);

// A line written clause by clause, intact or with a few bytes changed, gives the text it gives
// behind a leading blank, which the conversion drops and which no CNF begins with.
TEST(Postfix, ClauseLinesConvertAsBehindABlank) {
  std::mt19937 rng(17);
  const std::string bytes = "abz01()!+* \r#";
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const int clauses = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < clauses; ++c) {
      line += c > 0 ? "*(" : "(";
      const int width = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < width; ++k) {
        const char x = "abcz01"[rng() % 6];
        if (k > 0) line += '+';
        line += rng() % 2 == 0 ? std::string(1, x) : std::string("(!") + x + ")";
      }
      line += ')';
    }
    for (int edits = static_cast<int>(rng() % 3); edits > 0; --edits) {
      const std::size_t at = rng() % line.size();
      const char b = bytes[rng() % bytes.size()];
      switch (rng() % 3) {
        case 0:
          line.erase(at, 1);
          break;
        case 1:
          line.insert(at, 1, b);
          break;
        default:
          line[at] = b;
      }
      if (line.empty()) line.push_back('(');
    }
    ASSERT_EQ(infix_to_postfix(line), infix_to_postfix(" " + line)) << line;
  }
}

}  // namespace
}  // namespace satsweep
