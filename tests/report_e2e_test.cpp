// The built program on real input files: the report byte for byte (time values masked, their
// format checked) and the error lines on standard output.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/batch_run.h"
#include "tests/support/report_text.h"
#include "tests/support/scratch_dir.h"

namespace satsweep {
namespace {

using test::error_lines;
using test::masked_entry;

struct ReportCase {
  const char* name;
  std::optional<std::string> input;       // "input_date.txt", none for a missing file
  std::optional<std::string> old_report;  // a "result.txt" already there before the run
  std::string report;                     // masked
  std::string standard_output;
  std::string standard_error = "";
};

class ReportTest : public ::testing::TestWithParam<ReportCase> {};

// Runs the program and checks everything but the report's masked text, which it returns.
std::string run_and_mask(const test::ScratchDir& dir, const std::string& standard_output,
                         std::vector<std::string> args = {},
                         const std::string& standard_error = "") {
  const test::BatchRun run =
      test::run_batch_in(dir, test::StdoutKind::kCapture, test::StdinKind::kNullDevice, args);
  EXPECT_TRUE(run.process.exited_with(0)) << test::describe(run.process);
  EXPECT_EQ(run.process.stderr_bytes, standard_error);
  EXPECT_EQ(run.process.stdout_bytes, standard_output);
  if (!run.report) {
    ADD_FAILURE() << "result.txt is missing";
    return {};
  }
  EXPECT_EQ(test::check_times(*run.report, run.process.wall_seconds), "");
  const test::MaskedReport masked = test::mask_report_times(*run.report);
  EXPECT_TRUE(masked.malformed_times.empty())
      << "time not in default format: \"" << masked.malformed_times.front() << "\"";
  return masked.text;
}

TEST_P(ReportTest, WritesReportAndErrorLines) {
  const ReportCase& c = GetParam();
  const test::ScratchDir dir;
  if (c.input) test::write_input(dir, *c.input);
  if (c.old_report) dir.write_file("result.txt", *c.old_report);
  EXPECT_EQ(run_and_mask(dir, c.standard_output, {}, c.standard_error), c.report);
}

std::string case_name(const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; }

// No line read gives a report that exists and is empty; an old report is emptied. A missing
// input is named on standard error, and the run still ends with status 0.
const std::string kNoInput = test::message("input_date.txt", "No such file or directory");

INSTANTIATE_TEST_SUITE_P(
    NoLines, ReportTest,
    ::testing::Values(ReportCase{"MissingInput", std::nullopt, std::nullopt, "", "", kNoInput},
                      ReportCase{"MissingInputEmptiesOldReport", std::nullopt, "old entry\n", "",
                                 "", kNoInput},
                      ReportCase{"EmptyInputEmptiesOldReport", "", "old entry\n", "", ""}),
    case_name);

const std::string kThreeEntries = masked_entry("a*!b", "Exists") +
                                  masked_entry("a*!a", "Not Exists") +
                                  masked_entry("1*!0", "Exists");

// One entry per line read. The flag is cleared for every line, so "Not Exists" can follow
// "Exists"; a final line feed adds no entry, and an empty line is a formula of its own.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReportTest,
    ::testing::Values(
        ReportCase{"WithFinalLineFeed", "a*!b\na*!a\n1*!0\n", "old entry\n", kThreeEntries, ""},
        ReportCase{"WithoutFinalLineFeed", "a*!b\na*!a\n1*!0", std::nullopt, kThreeEntries, ""},
        ReportCase{"OnlyLineFeed", "\n", std::nullopt, masked_entry("", "Not Exists"), ""},
        ReportCase{"EmptyLineBetween", "a*!b\n\na*!a\n", std::nullopt,
                   masked_entry("a*!b", "Exists") + masked_entry("", "Not Exists") +
                       masked_entry("a*!a", "Not Exists"),
                   ""},
        ReportCase{"SameLineTwice", "a*c\na*c\n", std::nullopt,
                   masked_entry("a*c", "Exists") + masked_entry("a*c", "Exists"), ""}),
    case_name);

// The line is echoed exactly as read: carriage returns, blanks and bytes of no class included.
INSTANTIATE_TEST_SUITE_P(Echo, ReportTest,
                         ::testing::Values(ReportCase{"CrLfLines", "a*!b\r\na*!a\r\n", std::nullopt,
                                                      masked_entry("a*!b\r", "Exists") +
                                                          masked_entry("a*!a\r", "Not Exists"),
                                                      ""},
                                           ReportCase{"TrailingBlanks", "a*!b  \t\n", std::nullopt,
                                                      masked_entry("a*!b  \t", "Exists"), ""},
                                           ReportCase{"OnlyBlanks", "   \n", std::nullopt,
                                                      masked_entry("   ", "Not Exists"), ""},
                                           ReportCase{"OtherBytes", "\xCE\xF8 aB\n", std::nullopt,
                                                      masked_entry("\xCE\xF8 aB", "Exists"), ""}),
                         case_name);

const std::string kUnsatisfiableDisjunction =
    "(((a+b)*(a+(!b))*((!a)+b)*((!a)+(!b))*(c+d+e+f+g+h+i+j+k+l))"
    "+((c+d)*(c+(!d))*((!c)+d)*((!c)+(!d))*(a+b+e+f+g+h+i+j+k+l))";

// "(a+b" is evaluated for 00 (false, one line for the "(") and 01 (true, one line). The error
// lines go to standard output only, never into the report.
INSTANTIATE_TEST_SUITE_P(
    ErrorLines, ReportTest,
    ::testing::Values(
        ReportCase{"UnclosedParenthesis", "(a+b\n", std::nullopt, masked_entry("(a+b", "Exists"),
                   error_lines(2)},
        ReportCase{"UnclosedParenthesisNeverTrue", "(a*!a\n", std::nullopt,
                   masked_entry("(a*!a", "Not Exists"), error_lines(2)},
        ReportCase{"LoneNot", "!\n", std::nullopt, masked_entry("!", "Not Exists"), error_lines(1)},
        ReportCase{"SeveralLines", "(a*!a\na*!b\n(b*!c\n", std::nullopt,
                   masked_entry("(a*!a", "Not Exists") + masked_entry("a*!b", "Exists") +
                       masked_entry("(b*!c", "Exists"),
                   error_lines(2 + 0 + 3)},
        // More lines than one write of the buffered writer carries.
        ReportCase{"ManyErrorLines", "(a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p\n", std::nullopt,
                   masked_entry("(a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p", "Exists"), error_lines(65536)},
        ReportCase{"StrayCloseIsNoError", "a+b)\n", std::nullopt, masked_entry("a+b)", "Exists"),
                   ""},
        // An "or" of two unsatisfiable parts behind an unclosed "(", searched part by part: all
        // 2^12 assignments are evaluated, each writing its error line.
        ReportCase{"UnsatisfiableDisjunction", kUnsatisfiableDisjunction + "\n", std::nullopt,
                   masked_entry(kUnsatisfiableDisjunction, "Not Exists"), error_lines(4096)}),
    case_name);

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ExampleTest, BundledInputGivesExpectedReport) {
  const test::ScratchDir dir;
  test::write_input(dir, read_whole(SATSWEEP_EXAMPLE_INPUT));
  EXPECT_EQ(run_and_mask(dir, ""), read_whole(SATSWEEP_TEST_DATA "/example_report.txt"));
}

// A non-blocking standard output takes only part of a large write at times; the lines must still
// arrive whole and in full number.
TEST(NonBlockingStdoutTest, ErrorLinesArriveWhole) {
  const test::ScratchDir dir;
  test::write_input(dir, "(a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p\n(a+b\n");
  const test::BatchRun run = test::run_batch_in(dir, test::StdoutKind::kCaptureNonBlocking);
  EXPECT_TRUE(run.process.exited_with(0)) << test::describe(run.process);
  EXPECT_TRUE(run.process.stdout_bytes == error_lines(65536 + 2))
      << "standard output holds " << run.process.stdout_bytes.size() << " bytes";
}

// Times of 0.1 ms and more: each line owes 2^18 error lines, and writing them is part of the
// decision. Six significant digits must show, and the times must fit in the run.
TEST(TimeTest, LongDecisionsCarrySixDigits) {
  const test::ScratchDir dir;
  const std::string line = "(a*(!a)*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p*q*r";
  std::string input;
  for (int i = 0; i < 12; ++i) input += line + "\n";
  test::write_input(dir, input);
  const test::RunResult run = test::run_with_stdout_file(dir, dir / "stdout.txt");
  EXPECT_TRUE(run.exited_with(0)) << test::describe(run);
  const std::string report = test::read_output(dir, "result.txt");
  EXPECT_EQ(test::check_times(report, run.wall_seconds), "") << report;
  std::string expected;
  for (int i = 0; i < 12; ++i) expected += masked_entry(line, "Not Exists");
  EXPECT_EQ(test::mask_report_times(report).text, expected);
}

TEST(ArgumentsTest, AreIgnored) {
  const test::ScratchDir dir;
  test::write_input(dir, "a*!b\n");
  EXPECT_EQ(run_and_mask(dir, "", {"input_date.txt", "other.txt"}), masked_entry("a*!b", "Exists"));
}

}  // namespace
}  // namespace satsweep
