// The batch on several threads, in process: lines decided ahead of their turn are reported in
// input order, with the outcome, the entries and the error lines of the batch on one thread,
// when a line ahead runs out of memory and when the report fails.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "driver/batch.h"
#include "runtime/error_line.h"
#include "tests/support/error_line_count.h"
#include "tests/support/report_text.h"

namespace satsweep {
namespace {

constexpr std::size_t kCpus = 4;

// Lines decided so far, how many the slow line waits for, and whether it waited in vain.
std::atomic<int> decided{0};
int slow_waits_for = 0;
std::atomic<bool> slow_gave_up{false};

// The engine's search, except that a line with the letter "y" finds no memory and a line with
// "z" waits (a few seconds at most) until the lines after it have been decided.
void scripted_search(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                     std::int32_t last, bool& flag) {
  if (text.find('y') != std::string::npos) {
    ++decided;
    throw std::bad_alloc();
  }
  if (text.find('z') != std::string::npos) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (decided < slow_waits_for && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (decided < slow_waits_for) slow_gave_up = true;
  }
  search_assignments(std::move(values), std::move(text), current, last, flag);
  ++decided;
}

// A report that fails from its `fail_from`-th write on.
class FailingReport : public std::streambuf {
 public:
  explicit FailingReport(std::size_t fail_from) : fail_from_(fail_from) {}
  std::string bytes;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    if (writes_++ >= fail_from_) return 0;
    bytes.append(data, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::size_t writes_ = 0;
  std::size_t fail_from_;
};

struct Shown {
  BatchOutcome outcome;
  std::string report;  // masked
  std::uint64_t error_lines = 0;
};

// With several CPUs the slow line waits for `waits_for` lines to be decided; with one nothing
// is decided beside it.
Shown run_in_process(const std::string& input, std::size_t cpus, int waits_for = 0,
                     std::size_t fail_from = SIZE_MAX, bool reads_wait = true) {
  decided = 0;
  slow_waits_for = cpus > 1 ? waits_for : 0;
  const test::ErrorLineCount errors;
  std::istringstream in(input);
  FailingReport buffer(fail_from);
  std::ostream report(&buffer);
  const BatchOutcome outcome = run_batch(in, report, scripted_search, cpus, nullptr, reads_wait);
  return {outcome, test::mask_report_times(buffer.bytes).text, errors.lines()};
}

void expect_same(const Shown& one, const Shown& several) {
  EXPECT_EQ(one.outcome.lines, several.outcome.lines);
  EXPECT_EQ(one.outcome.report_failed, several.outcome.report_failed);
  EXPECT_EQ(one.outcome.out_of_memory, several.outcome.out_of_memory);
  EXPECT_EQ(one.report, several.report);
  EXPECT_EQ(one.error_lines, several.error_lines);
}

// A slow line's text: "z" first, and longer than the lines that a worker takes a few at a time
// (which are decided at once), so that no worker holds the lines after it.
std::string slow_line(const std::string& start) {
  return start + "*(b+c)*(c+d)*(d+e)*(e+f)*(f+g)*(g+h)";
}

// Line 3 runs out of memory while line 2 is still being decided, and the lines after it, which
// write error lines, are decided too: none of them is reported or writes its error lines.
TEST(ParallelBatch, RunningOutOfMemoryAheadStopsThereInInputOrder) {
  const std::string input = "(a*!b\n" + slow_line("z*!a") + "\ny\n(a+b\n(a\nb\n";
  const Shown several = run_in_process(input, kCpus, 5);
  EXPECT_GE(decided, 5) << "the lines after the slow one were not decided ahead";
  const Shown one = run_in_process(input, 1);
  EXPECT_EQ(one.outcome.out_of_memory, 3U);
  EXPECT_EQ(one.outcome.lines, 2U);
  EXPECT_EQ(one.report, test::masked_entry("(a*!b", "Exists") +
                            test::masked_entry(slow_line("z*!a"), "Exists"));
  EXPECT_EQ(one.error_lines, 3U);
  expect_same(one, several);
}

// The report fails at its third entry while later lines are decided ahead: every line is still
// decided and its error lines written, in the same number.
TEST(ParallelBatch, AFailedReportKeepsEveryLinesErrorLines) {
  std::string input = "a\n(a+b\n" + slow_line("z") + "\n";
  for (int i = 0; i < 300; ++i) input += i % 3 == 0 ? "(a*b*c\n" : "a*!b\n";
  const Shown several = run_in_process(input, kCpus, 12, 2);
  EXPECT_GE(decided, 12) << "the lines after the slow one were not decided ahead";
  const Shown one = run_in_process(input, 1, 0, 2);
  EXPECT_TRUE(one.outcome.report_failed);
  EXPECT_EQ(one.outcome.lines, 303U);
  EXPECT_EQ(one.error_lines, 2U + 100U * 8U);
  expect_same(one, several);
}

TEST(ParallelBatch, GivesTheEntriesAndErrorLinesOfTheBatchOnOneThread) {
  std::string input = "a*!b\n\n(a+b\n!\r\n)a+\n((a*b)*c+d\n";
  for (int i = 0; i < 2000; ++i) {
    input += std::string(1, static_cast<char>('a' + i % 20)) + (i % 5 == 0 ? "*(b" : "+!c") + "\n";
  }
  input += "a*!a";
  const Shown one = run_in_process(input, 1);
  expect_same(one, run_in_process(input, kCpus));
  expect_same(one, run_in_process(input, kCpus, 0, SIZE_MAX, false));
}

// A report that holds the entries handed to it until a flush, as the report file does, and
// checks at every write that the error lines of every line reported so far are already on
// standard output (a file here), each line "(a*b*c" owing eight.
class OrderCheckingReport : public std::streambuf {
 public:
  explicit OrderCheckingReport(int stdout_fd) : stdout_fd_(stdout_fd) {}
  std::string bytes;
  int writes = 0;
  std::size_t largest_write = 0;
  bool error_lines_late = false;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    held_.append(data, static_cast<std::size_t>(count));
    return count;
  }
  int sync() override {
    if (held_.empty()) return 0;
    bytes += held_;
    largest_write = std::max(largest_write, held_.size());
    held_.clear();
    ++writes;
    std::size_t owed = 0;
    for (std::size_t at = bytes.find("(a*b*c  :"); at != std::string::npos;
         at = bytes.find("(a*b*c  :", at + 1)) {
      owed += 8 * kErrorLine.size();
    }
    struct stat out {};
    if (fstat(stdout_fd_, &out) != 0 || static_cast<std::size_t>(out.st_size) < owed) {
      error_lines_late = true;
    }
    return 0;
  }

 private:
  int stdout_fd_;
  std::string held_;
};

// The slow second line is decided last, so every line after it is committed in one row: their
// error lines and their entries leave in a write or two each, the error lines first. Also where
// reads never wait and the lines are handed to the threads several at a time (then the slow line
// comes with the light ones after it, which no thread may hold while it decides the slow one).
TEST(ParallelBatch, WritesARowsErrorLinesTogetherBeforeItsEntries) {
  std::string input = "a*b\n" + slow_line("z*(a+b)") + "\n";
  for (int i = 0; i < 200; ++i) input += i % 2 == 0 ? "(a*b*c\n" : "a*!b\n";
  for (const auto& [cpus, reads_wait] :
       {std::pair<std::size_t, bool>{1, true}, {kCpus, true}, {kCpus, false}}) {
    decided = 0;
    slow_waits_for = cpus > 1 ? 200 : 0;
    slow_gave_up = false;
    std::FILE* standard_output = std::tmpfile();
    ASSERT_NE(standard_output, nullptr);
    set_error_line_fd(fileno(standard_output));
    std::istringstream in(input);
    OrderCheckingReport buffer(fileno(standard_output));
    std::ostream report(&buffer);
    const BatchOutcome outcome = run_batch(in, report, scripted_search, cpus, nullptr, reads_wait);
    set_error_line_fd(-1);
    std::fclose(standard_output);
    EXPECT_EQ(outcome.lines, 202U);
    EXPECT_FALSE(buffer.error_lines_late) << cpus << " CPUs, reads wait " << reads_wait;
    if (cpus > 1) {
      EXPECT_FALSE(slow_gave_up) << "the lines after the slow first one were not decided ahead";
      EXPECT_LE(buffer.writes, 3) << "the row after the slow line left in pieces";
    }
  }
}

// A row longer than one write: 200 entries of a kilobyte committed together after the slow first
// line leave in writes of at most 64 KiB each, however many are ready at once.
TEST(ParallelBatch, WritesALongRowInPiecesOfAtMost64KiB) {
  std::string line = "a";
  while (line.size() < 1000) line += "*(a+!b)";
  std::string input = slow_line("z") + "\n";
  for (int i = 0; i < 200; ++i) input += line + "\n";
  decided = 0;
  slow_waits_for = 200;
  slow_gave_up = false;
  std::istringstream in(input);
  OrderCheckingReport buffer(-1);
  std::ostream report(&buffer);
  const BatchOutcome outcome = run_batch(in, report, scripted_search, kCpus);
  EXPECT_EQ(outcome.lines, 201U);
  EXPECT_FALSE(slow_gave_up) << "the lines after the slow first one were not decided ahead";
  EXPECT_LE(buffer.largest_write, std::size_t{64} << 10);
  EXPECT_GE(buffer.writes, 4) << "the row left in too few writes";
}

}  // namespace
}  // namespace satsweep
