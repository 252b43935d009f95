// count_variables and substitute_values: which letters a text binds, and that entry k of the
// values binds the k-th distinct letter of the text in alphabetical order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formula/formula.h"

namespace satsweep {
namespace {

struct CountCase {
  const char* name;
  std::string text;
  std::int32_t count;
};

class CountVariablesTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountVariablesTest, CountsDistinctLetters) {
  EXPECT_EQ(count_variables(GetParam().text), GetParam().count)
      << "text \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CountVariablesTest,
    ::testing::Values(CountCase{"Empty", "", 0}, CountCase{"ConstantsOnly", "1 0 * ", 0},
                      CountCase{"RepeatsCountOnce", "z a z 1 ", 2},
                      CountCase{"GapInAlphabet", "a c * ", 2},
                      CountCase{"OpenParenthesisIsNoLetter", "a b + ( ", 2},
                      CountCase{"UpperCaseAndOtherBytes", "A a \xE1 ", 1},
                      CountCase{"WholeAlphabet", "zyxwvutsrqponmlkjihgfedcbaabc", 26}),
    [](const auto& info) { return std::string(info.param.name); });

struct SubstituteCase {
  const char* name;
  std::vector<std::int32_t> values;
  std::string text;
  std::string substituted;
};

class SubstituteValuesTest : public ::testing::TestWithParam<SubstituteCase> {};

TEST_P(SubstituteValuesTest, WritesDigitsOverLetters) {
  const SubstituteCase& c = GetParam();
  std::string text = c.text;
  substitute_values(c.values, text);
  EXPECT_EQ(text, c.substituted) << "text \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SubstituteValuesTest,
    ::testing::Values(SubstituteCase{"EveryOccurrence", {1, 0}, "a b + a * ", "1 0 + 1 * "},
                      // Entry 1 binds "c", the second distinct letter, though "b" is absent.
                      SubstituteCase{"GapInAlphabet", {0, 1}, "a c * ", "0 1 * "},
                      // Alphabetical order, not order of appearance.
                      SubstituteCase{"AlphabeticalNotFirstSeen", {0, 1}, "c a ! * ", "1 0 ! * "},
                      SubstituteCase{"SingleLateLetter", {1}, "z z + ", "1 1 + "},
                      SubstituteCase{"FewerValuesThanLetters", {1}, "a c * ", "1 c * "},
                      SubstituteCase{"NoValues", {}, "a b * ", "a b * "},
                      SubstituteCase{"OpenParenthesisKept", {1, 0}, "a b * ( ", "1 0 * ( "},
                      SubstituteCase{"ConstantsKept", {0}, "1 b 0 + * ", "1 0 0 + * "},
                      // Far apart in the alphabet: "a", "b", "y", "z" take entries 0 to 3.
                      SubstituteCase{"SparseLetters", {1, 0, 0, 1}, "z a y b ", "1 1 0 0 "},
                      SubstituteCase{"WholeAlphabet",
                                     {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                      0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0},
                                     "z y x w v u t s r q p o n m l k j i h g f e d c b a ",
                                     "0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace satsweep
