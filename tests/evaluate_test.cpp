// evaluate_postfix on substituted texts: the operators, the value on top of the stack, and the
// error lines for characters it does not know and for operators short of operands. Also the
// verdict text.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formula/formula.h"
#include "tests/support/error_line_count.h"

namespace satsweep {
namespace {

struct EvaluateCase {
  const char* name;
  std::string text;
  bool result;
  std::uint64_t error_lines;
};

std::ostream& operator<<(std::ostream& os, const EvaluateCase& c) {
  return os << "\"" << c.text << "\"";
}

class EvaluatePostfixTest : public ::testing::TestWithParam<EvaluateCase> {};

TEST_P(EvaluatePostfixTest, GivesResultAndErrorLines) {
  const EvaluateCase& c = GetParam();
  const test::ErrorLineCount count;
  EXPECT_EQ(evaluate_postfix(c.text), c.result);
  EXPECT_EQ(count.lines(), c.error_lines);
}

std::string case_name(const ::testing::TestParamInfo<EvaluateCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Operators, EvaluatePostfixTest,
    ::testing::Values(
        EvaluateCase{"Not0", "0 ! ", true, 0}, EvaluateCase{"Not1", "1 ! ", false, 0},
        EvaluateCase{"And00", "0 0 * ", false, 0}, EvaluateCase{"And01", "0 1 * ", false, 0},
        EvaluateCase{"And10", "1 0 * ", false, 0}, EvaluateCase{"And11", "1 1 * ", true, 0},
        EvaluateCase{"Or00", "0 0 + ", false, 0}, EvaluateCase{"Or01", "0 1 + ", true, 0},
        EvaluateCase{"Or10", "1 0 + ", true, 0}, EvaluateCase{"Or11", "1 1 + ", true, 0},
        EvaluateCase{"AndNotTrue", "1 0 ! * ", true, 0},
        EvaluateCase{"AndNotFalse", "0 1 ! * ", false, 0},
        EvaluateCase{"NestedGroups", "0 1 0 ! * + 1 * ", true, 0},
        EvaluateCase{"SingleConstant", "1 ", true, 0}),
    case_name);

// Only the top of the stack decides; what lies below is not looked at.
INSTANTIATE_TEST_SUITE_P(TopOfStack, EvaluatePostfixTest,
                         ::testing::Values(EvaluateCase{"TwoOperandsTopFalse", "1 0 ", false, 0},
                                           EvaluateCase{"TwoOperandsTopTrue", "0 1 ", true, 0},
                                           EvaluateCase{"ResultUnderOperand", "1 1 * 0 ", false,
                                                        0}),
                         case_name);

// The empty text leaves nothing on the stack: false, and no error line.
INSTANTIATE_TEST_SUITE_P(EmptyStack, EvaluatePostfixTest,
                         ::testing::Values(EvaluateCase{"EmptyText", "", false, 0},
                                           EvaluateCase{"OnlySpaces", "   ", false, 0}),
                         case_name);

// A character it does not know writes one error line and stands for the result of the operator
// applied last in this evaluation, 0 before any.
INSTANTIATE_TEST_SUITE_P(
    UnknownCharacters, EvaluatePostfixTest,
    ::testing::Values(EvaluateCase{"OpenBeforeAnyOperator", "( ", false, 1},
                      EvaluateCase{"OpenNegated", "( ! ", true, 1},
                      EvaluateCase{"OpenAfterTrueAnd", "1 1 * ( ", true, 1},
                      EvaluateCase{"OpenAfterFalseAnd", "1 0 * ( ", false, 1},
                      // The last result, not the value on top of the stack.
                      EvaluateCase{"OpenTakesResultNotTop", "1 1 * 0 ( ", true, 1},
                      EvaluateCase{"OpenTakesResultNotTopFalse", "0 ! ! 1 ( ", false, 1},
                      EvaluateCase{"TwoOpen", "1 0 + ( ( ", true, 2},
                      EvaluateCase{"UnboundLetterAnd", "1 c * ", false, 1},
                      EvaluateCase{"UnboundLetterOr", "1 c + ", true, 1},
                      EvaluateCase{"UnboundLetterTwice", "c c + ", false, 2},
                      EvaluateCase{"OtherByte", "1 \xCE + ", true, 1}),
    case_name);

// An operator that finds too few operands writes one error line and ends the evaluation with
// false; characters after it are not looked at.
INSTANTIATE_TEST_SUITE_P(ShortOfOperands, EvaluatePostfixTest,
                         ::testing::Values(EvaluateCase{"LoneNot", "! ", false, 1},
                                           EvaluateCase{"LoneAnd", "* ", false, 1},
                                           EvaluateCase{"OrWithOneOperand", "1 + ", false, 1},
                                           EvaluateCase{"SecondOrShort", "1 1 + + ", false, 1},
                                           EvaluateCase{"TrueOperandAfterShort", "+ 1 ", false, 1},
                                           EvaluateCase{"OpenBeforeShort", "( + ", false, 2},
                                           EvaluateCase{"OpenAfterShortNotCounted", "( + ( ( ",
                                                        false, 2},
                                           EvaluateCase{"TwoShortCountOnce", "! ! ", false, 1}),
                         case_name);

TEST(VerdictTextTest, NamesBothOutcomes) {
  EXPECT_EQ(verdict_text(true), "Exists");
  EXPECT_EQ(verdict_text(false), "Not Exists");
}

}  // namespace
}  // namespace satsweep
