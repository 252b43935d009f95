// satsweep.exe reads its input as text: a CR LF ends a line as a line feed does, and the carriage
// return is not part of the line. These files are written byte for byte, not through
// input_text(), so that they show what the Windows build makes of each kind of line end.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/batch_run.h"
#include "tests/support/report_text.h"
#include "tests/support/scratch_dir.h"

namespace satsweep {
namespace {

using test::masked_entry;

struct TextCase {
  const char* name;
  std::string input;
  std::string report;  // masked, with line feeds
};

class WindowsText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WindowsText, ReadsLinesAsATextModeStreamDoes) {
  const TextCase& c = GetParam();
  const test::ScratchDir dir;
  dir.write_file("input_date.txt", c.input);
  const test::BatchRun run = test::run_batch_in(dir);
  EXPECT_TRUE(run.process.exited_with(0)) << test::describe(run.process);
  EXPECT_EQ(run.process.stdout_bytes, "");
  EXPECT_EQ(run.process.stderr_bytes, "");
  ASSERT_TRUE(run.report.has_value());
  EXPECT_EQ(test::mask_report_times(*run.report).text, c.report);
}

// A line whose CR LF straddles the end of the first 64 KiB piece that the input is read in.
const std::string kLongLine = "a" + std::string((std::size_t{1} << 16) - 2, ' ');

INSTANTIATE_TEST_SUITE_P(
    LineEnds, WindowsText,
    ::testing::Values(
        TextCase{"CrLfIsNotKept", "a*!b\r\na*!a\r\n",
                 masked_entry("a*!b", "Exists") + masked_entry("a*!a", "Not Exists")},
        TextCase{"LineFeedAloneEndsALineToo", "a*!b\na*!a",
                 masked_entry("a*!b", "Exists") + masked_entry("a*!a", "Not Exists")},
        // Only a carriage return right before a line feed goes.
        TextCase{"LoneCarriageReturnsStay", "1\r0\r\n0\r\r\na\r",
                 masked_entry("1\r0", "Not Exists") + masked_entry("0\r", "Not Exists") +
                     masked_entry("a\r", "Exists")},
        TextCase{"CrLfAcrossReadPieces", kLongLine + "\r\na*!a\r\n",
                 masked_entry(kLongLine, "Exists") + masked_entry("a*!a", "Not Exists")},
        // Byte 0x1A ends nothing: it is a byte of its line like any other the formula ignores.
        TextCase{"CtrlZIsAnOrdinaryByte", "a\x1A*!b\r\n\x1A\r\n1\r\n",
                 masked_entry("a\x1A*!b", "Exists") + masked_entry("\x1A", "Not Exists") +
                     masked_entry("1", "Exists")}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
}  // namespace satsweep
