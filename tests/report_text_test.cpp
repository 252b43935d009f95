// The time-format check that the end-to-end tests rely on: it must accept what an output stream
// writes by default and nothing else, or a wrong time line would pass unseen.

#include "tests/support/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace satsweep {
namespace {

// Tests two report-text helpers without running the program. Each row of a table pairs a text with
// the verdict expected from is_default_double_text and becomes a test of its own. A separate small
// report goes through mask_report_times, which must both replace the time values and hand back
// those in the wrong format.
struct TimeTextCase {
  const char* name;
  std::string text;
  bool is_default;
};

class DefaultDoubleTextTest : public ::testing::TestWithParam<TimeTextCase> {};

TEST_P(DefaultDoubleTextTest, TellsDefaultFormat) {
  EXPECT_EQ(test::is_default_double_text(GetParam().text), GetParam().is_default)
      << "\"" << GetParam().text << "\"";
}

// The default format keeps six significant digits, drops trailing zeros and turns to an exponent
// of at least two digits below 1e-4 or from 1e6 up. So 0.000123457 stays plain, but 0.0000215 must
// read 2.15e-05. A stream can also print "-0.5" and "nan", yet both are refused here.
INSTANTIATE_TEST_SUITE_P(Texts, DefaultDoubleTextTest,
                         ::testing::Values(TimeTextCase{"Zero", "0", true},
                                           TimeTextCase{"Fraction", "12.3457", true},
                                           TimeTextCase{"SmallestPlain", "0.000123457", true},
                                           TimeTextCase{"NegativeExponent", "2.15e-05", true},
                                           TimeTextCase{"PositiveExponent", "1.23457e+06", true},
                                           TimeTextCase{"SixDigitInteger", "123457", true},
                                           TimeTextCase{"TrailingZero", "1.50", false},
                                           TimeTextCase{"SevenDigits", "1.234567", false},
                                           TimeTextCase{"PlainBelowLimit", "0.0000215", false},
                                           TimeTextCase{"OneExponentDigit", "2.15e-5", false},
                                           TimeTextCase{"ExponentWherePlain", "1.5e-03", false},
                                           TimeTextCase{"UpperCaseExponent", "2.15E-05", false},
                                           TimeTextCase{"DecimalComma", "12,3457", false},
                                           TimeTextCase{"Negative", "-0.5", false},
                                           TimeTextCase{"NotANumber", "nan", false},
                                           TimeTextCase{"Blank", " 0.5", false},
                                           TimeTextCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaskReportTimesTest, MasksOnlyTimeLinesOfEntries) {
  // The first line starts like a time line but is an entry's formula line, so it must stay
  // unmasked.
  const test::MaskedReport masked = test::mask_report_times(
      "Time : 1  :  Exists\nTime : 2.15e-05\n---\nx  :  Exists\nTime : 1.50\n---\n");
  EXPECT_EQ(masked.text,
            "Time : 1  :  Exists\nTime : <seconds>\n---\nx  :  Exists\nTime : <seconds>\n---\n");
  // "1.50" is masked above as well as listed here, so a malformed time leaves the text comparison
  // undisturbed.
  EXPECT_EQ(masked.malformed_times, std::vector<std::string>{"1.50"});
}

}  // namespace
}  // namespace satsweep
