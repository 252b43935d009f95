// The batch loop on streams, in process: what it writes to the report and when, a report that
// fails, a line that memory does not suffice for, and the time format.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <locale>
#include <new>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "driver/batch.h"
#include "driver/line_steps.h"
#include "runtime/error_line.h"
#include "tests/support/error_line_count.h"
#include "tests/support/report_text.h"

namespace satsweep {
namespace {

using test::masked_entry;

// A report that records every write handed to it, and fails from the `fail_from`-th on.
class RecordingReport : public std::streambuf {
 public:
  // By default no write fails; with 1 the first write is kept and the second refused.
  explicit RecordingReport(std::size_t fail_from = SIZE_MAX) : fail_from_(fail_from) {}
  std::vector<std::string> writes;
  std::size_t syncs = 0;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    // A refused write is not recorded, so the size stays at fail_from_ and each later write fails
    // too. The short count of 0 makes the ostream set badbit.
    if (writes.size() >= fail_from_) return 0;
    writes.emplace_back(bytes, static_cast<std::size_t>(count));
    return count;
  }
  // No put area is set, so a character put singly lands here and counts as a write of its own. For
  // eof, 0 reports success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  int sync() override {
    ++syncs;
    return 0;
  }

 private:
  std::size_t fail_from_;
};

// What the search saw: how many writes and flushes the report had when each line was decided.
struct Observed {
  RecordingReport* report = nullptr;
  std::vector<std::size_t> writes_before;
  std::vector<std::size_t> syncs_before;
  std::size_t throw_on = SIZE_MAX;  // the search call (from 0) that finds no memory
};
// The search signature has no room for test state, so observing_search finds it here; the fixture
// sets it for the length of a test.
Observed* observed = nullptr;

void observing_search(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                      std::int32_t last, bool& flag) {
  // The size of writes_before is the number of this call. The throwing call adds an entry too, so
  // it is counted and a further call would not throw again.
  if (observed->writes_before.size() == observed->throw_on) {
    observed->writes_before.push_back(SIZE_MAX);
    throw std::bad_alloc();
  }
  observed->writes_before.push_back(observed->report->writes.size());
  observed->syncs_before.push_back(observed->report->syncs);
  search_assignments(std::move(values), std::move(text), current, last, flag);
}

class BatchStream : public testing::Test {
 protected:
  void SetUp() override { observed = &seen; }
  void TearDown() override { observed = nullptr; }
  Observed seen;
  test::ErrorLineCount errors;
};

// Four lines: the third is empty and the last has no newline. The open "(" of the second costs an
// error line per evaluation: a=0 b=0 is false, a=0 b=1 true, so two in all.
const char* const kInput = "a*!b\n(a+b\n\na*!a";

TEST_F(BatchStream, EachEntryLeavesInOneWriteBeforeTheNextLine) {
  RecordingReport buffer;
  seen.report = &buffer;
  std::istringstream input(kInput);
  std::ostream report(&buffer);

  const BatchOutcome outcome = run_batch(input, report, observing_search);

  EXPECT_EQ(outcome.lines, 4U);
  EXPECT_FALSE(outcome.report_failed);
  EXPECT_EQ(outcome.out_of_memory, 0U);
  // Before line i, counted from 0, exactly i entries have been written and flushed: an entry held
  // back or written in pieces would change these numbers.
  EXPECT_EQ(seen.writes_before, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(seen.syncs_before, (std::vector<std::size_t>{0, 1, 2, 3}));
  const std::vector<std::string> entries = {
      masked_entry("a*!b", "Exists"), masked_entry("(a+b", "Exists"),
      masked_entry("", "Not Exists"), masked_entry("a*!a", "Not Exists")};
  ASSERT_EQ(buffer.writes.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(test::mask_report_times(buffer.writes[i]).text, entries[i]) << "write " << i;
  }
  EXPECT_EQ(errors.lines(), 2U);
}

TEST_F(BatchStream, AFailedReportLeavesEveryLineDecided) {
  RecordingReport buffer(1);
  seen.report = &buffer;
  std::istringstream input(kInput);
  std::ostream report(&buffer);

  const BatchOutcome outcome = run_batch(input, report, observing_search);

  EXPECT_EQ(outcome.lines, 4U);
  EXPECT_TRUE(outcome.report_failed);
  EXPECT_EQ(buffer.writes.size(), 1U);
  EXPECT_EQ(seen.writes_before.size(), 4U);
  EXPECT_EQ(errors.lines(), 2U) << "the error lines of \"(a+b\" are still owed";
}

TEST_F(BatchStream, OutOfMemoryStopsAtThatLine) {
  RecordingReport buffer;
  seen.report = &buffer;
  seen.throw_on = 2;
  std::istringstream input(kInput);
  std::ostream report(&buffer);

  const BatchOutcome outcome = run_batch(input, report, observing_search);

  EXPECT_EQ(outcome.lines, 2U);
  // The third call throws, on the empty line: two lines are complete, and out_of_memory is the
  // number of the failing line counted from 1.
  EXPECT_EQ(outcome.out_of_memory, 3U);
  EXPECT_EQ(buffer.writes.size(), 2U);
  EXPECT_EQ(seen.writes_before.size(), 3U) << "a line after it was decided";
}

// A search that writes error lines and then finds no memory: always on the line "x", and on the
// line "y" only the first time, as a line decided beside others may.
std::atomic<int> y_searches{0};

void short_search(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                  std::int32_t last, bool& flag) {
  if (text == "x ") {
    write_error_lines(3);
    throw std::bad_alloc();
  }
  if (text == "y " && y_searches.fetch_add(1) == 0) {
    write_error_lines(5);
    throw std::bad_alloc();
  }
  search_assignments(std::move(values), std::move(text), current, last, flag);
}

struct ShortRun {
  BatchOutcome outcome;
  std::string report;
  std::uint64_t error_lines = 0;
};

ShortRun run_short(const std::string& lines, std::size_t cpus) {
  y_searches = 0;
  const test::ErrorLineCount errors;
  std::istringstream input(lines);
  std::ostringstream report;
  ShortRun run;
  run.outcome = run_batch(input, report, short_search, cpus);
  run.report = test::mask_report_times(report.str()).text;
  run.error_lines = errors.lines();
  return run;
}

// A line that memory does not suffice for writes the error lines its decision wrote before it ran
// out, once, and stops the run there, on one CPU and on several. On several, a line that ran short
// only once (beside others, as it may be) is decided again alone and reported with the error
// lines of that decision alone.
TEST(BatchShortOfMemory, ErrorLinesAreWrittenOnceAndTheRunStopsWhereOneCpuStops) {
  const std::string before = "a*!b\n(a+b\n";  // 2 error lines
  const std::string after = "(b\na\n";        // 2 more
  for (const std::size_t cpus : {1, 2, 4}) {
    SCOPED_TRACE("cpus " + std::to_string(cpus));
    const ShortRun x = run_short(before + "x\n" + after, cpus);
    EXPECT_EQ(x.outcome.out_of_memory, 3U);
    EXPECT_EQ(x.outcome.lines, 2U);
    EXPECT_EQ(x.error_lines, 2U + 3U);
    EXPECT_EQ(x.report, masked_entry("a*!b", "Exists") + masked_entry("(a+b", "Exists"));
    if (cpus == 1) continue;
    const ShortRun y = run_short(before + "y\n" + after, cpus);
    EXPECT_EQ(y.outcome.out_of_memory, 0U);
    EXPECT_EQ(y.outcome.lines, 5U);
    EXPECT_EQ(y.error_lines, 2U + 2U);
    EXPECT_EQ(y.report, masked_entry("a*!b", "Exists") + masked_entry("(a+b", "Exists") +
                            masked_entry("y", "Exists") + masked_entry("(b", "Not Exists") +
                            masked_entry("a", "Exists"));
  }
}

TEST_F(BatchStream, ReportCasesRunInProcess) {
  // The "\r" stays part of its line, and the last newline starts no fifth line. The lone "!" finds
  // no operand, which gives the single error line.
  std::istringstream input("a*!b\r\n\xCE\xF8 aB\n   \n!\n");
  std::ostringstream report;

  const BatchOutcome outcome = run_batch(input, report, search_assignments);

  EXPECT_EQ(outcome.lines, 4U);
  EXPECT_EQ(test::mask_report_times(report.str()).text,
            masked_entry("a*!b\r", "Exists") + masked_entry("\xCE\xF8 aB", "Exists") +
                masked_entry("   ", "Not Exists") + masked_entry("!", "Not Exists"));
  EXPECT_EQ(errors.lines(), 1U);
}

// The seconds as `operator<<(double)` writes them in the classic locale, for values from a
// nanosecond clock and values around every switch between plain and exponent notation.
TEST(AppendSeconds, WritesWhatAStreamWrites) {
  // At the stream's six digits, rounding comes before the choice of notation: 999999 stays plain,
  // 999999.5 becomes 1e+06.
  std::vector<double> values = {0,           1e-9, 2.15e-5,   9.99999e-5, 9.999995e-5, 1e-4,
                                0.000123457, 0.1,  0.5,       1,          12.3457,     999999,
                                999999.5,    1e6,  1.23457e6, 3e9};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // The shift by 0 to 63 bits spreads the values over many magnitudes; unshifted draws would
    // nearly all be billions of seconds.
    const std::int64_t ns = static_cast<std::int64_t>(rng() >> (rng() % 64));
    values.push_back(static_cast<double>(ns) / 1e9);
  }
  for (double v : values) {
    std::ostringstream stream;
    // A global locale with another decimal sign would otherwise change the expected text.
    stream.imbue(std::locale::classic());
    stream << v;
    std::string text;
    append_seconds(text, v);
    ASSERT_EQ(text, stream.str()) << "for " << v;
  }
}

}  // namespace
}  // namespace satsweep
