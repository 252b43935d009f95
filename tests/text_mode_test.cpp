// How the input's CR LF becomes a line feed where the platform reads text that way.

#include "platform/text_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace satsweep {
namespace {

struct CrLfCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

class DropCrBeforeLf : public ::testing::TestWithParam<CrLfCase> {};

TEST_P(DropCrBeforeLf, KeepsEveryOtherByte) {
  std::string bytes = GetParam().bytes;
  bytes.resize(platform::drop_cr_before_lf(bytes.data(), bytes.size()));
  EXPECT_EQ(bytes, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropCrBeforeLf,
    ::testing::Values(CrLfCase{"Empty", "", ""}, CrLfCase{"NoCr", "a*b\nc\n", "a*b\nc\n"},
                      CrLfCase{"CrLfLines", "a*b\r\n\r\nc\r\n", "a*b\n\nc\n"},
                      // Only the carriage return next to the line feed goes.
                      CrLfCase{"CrCrLf", "a\r\r\n", "a\r\n"},
                      CrLfCase{"LoneCrStays", "a\rb\n", "a\rb\n"},
                      CrLfCase{"LfCrIsNoPair", "a\n\rb", "a\n\rb"},
                      // The caller decides about a carriage return that ends the bytes.
                      CrLfCase{"FinalCrStays", "a\r\nb\r", "a\nb\r"},
                      // Byte 0x1A is no end of the text.
                      CrLfCase{"CtrlZIsAByte", "a\x1A\r\nb\r\n", "a\x1A\nb\n"}),
    [](const ::testing::TestParamInfo<CrLfCase>& info) { return info.param.name; });

}  // namespace
}  // namespace satsweep
