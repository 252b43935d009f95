// The progress line: with standard error on a terminal, a run that lasts more than a second shows
// one line there, rewritten in place and blanked when the run ends or a signal ends it; on a pipe
// nothing at all reaches standard error. The report and standard output are the same either way.
//
// Most cases read a FIFO that the test writes line by line, so that a run lasts as long as the
// test waits, however fast or loaded the machine is.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/limits.h"
#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"

namespace satsweep::test {
namespace {

using std::chrono::steady_clock;

// "input_date.txt" as a FIFO: the program reads each line once the test writes it.
class PacedInput {
 public:
  explicit PacedInput(const ScratchDir& dir) : path_((dir / "input_date.txt").string()) {
    if (mkfifo(path_.c_str(), 0600) != 0) {
      throw std::system_error(errno, std::generic_category(), "mkfifo");
    }
  }
  ~PacedInput() { close(); }
  PacedInput(const PacedInput&) = delete;
  PacedInput& operator=(const PacedInput&) = delete;

  // Opens the writing end once the program has opened the input; false when it did not within a
  // minute. (Opening it blocking would wait for ever for a program that never gets there.)
  bool open() {
    const auto give_up = steady_clock::now() + std::chrono::minutes(1);
    while ((fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      if (errno != ENXIO || steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fcntl(fd_, F_SETFL, 0) == 0;
  }

  void write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      ASSERT_GT(n, 0) << "the program stopped reading its input";
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// The lines before the pause, the one after it, and what the run leaves of all three.
constexpr std::string_view kBeforePause = "a*!b\n(a+b\n";
constexpr std::string_view kAfterPause = "a*!a\n";
const std::vector<ExpectedEntry> kEntries = {{"a*!b", true}, {"(a+b", true}, {"a*!a", false}};
const std::string kStandardOutput = error_lines(2);  // "(a+b": a=0,b=0 and a=0,b=1

struct PacedCase {
  const char* name;
  std::size_t cpus;
  StderrKind stderr_kind;
  unsigned short columns;  // the width the terminal tells, 0 for none
  int ending_signal;       // sent during the pause instead of ending the input, or 0
};

void PrintTo(const PacedCase& c, std::ostream* os) { *os << c.name; }

struct PacedRun {
  RunResult process;
  bool progress_seen = false;  // the line, rewritten once at least, during the pause
  std::string report;
  std::string standard_output;
};

// Writes two lines, pauses until the progress line has been rewritten (on a terminal) or long
// enough for it to have appeared (on a pipe), then writes the third line or sends the signal.
PacedRun run_paced(const PacedCase& c) {
  const ScratchDir dir;
  PacedInput input(dir);
  RunOptions options;
  options.working_dir = dir.path();
  options.cpus = first_cpus(c.cpus);
  options.stdout_kind = StdoutKind::kFile;
  options.stdout_file = dir / "stdout";
  options.stderr_kind = c.stderr_kind;
  options.terminal_columns = c.columns;
  StartedProgram program(satsweep_binary(), options);

  PacedRun run;
  if (input.open()) {
    input.write(kBeforePause);
    if (c.stderr_kind == StderrKind::kTerminal) {
      run.progress_seen = program.wait_for_stderr("\rsatsweep: deciding line 3", 2);
    } else {
      std::this_thread::sleep_for(limits::kProgressDelay + 4 * limits::kProgressInterval);
    }
    if (c.ending_signal != 0) {
      kill(program.pid(), c.ending_signal);
    } else {
      input.write(kAfterPause);
    }
    // After a signal too: the thread sanitizer holds a signal back until the read it came in
    // returns, and the end of the input ends it.
    input.close();
  }
  run.process = program.finish();
  run.report = dir.read_file("result.txt").value_or("");
  run.standard_output = dir.read_file("stdout").value_or("");
  return run;
}

// Checks that standard error holds progress lines only, each shorter than the terminal, every
// one starting over at the line's start, and ends blanking the widest of them.
void expect_progress_then_blank(const std::string& bytes, std::size_t columns) {
  SCOPED_TRACE("standard error: \"" + bytes + "\"");
  ASSERT_GE(bytes.size(), 2U);
  ASSERT_EQ(bytes.front(), '\r');
  ASSERT_EQ(bytes.back(), '\r') << "the cursor is not back at the line's start";
  std::vector<std::string> pieces;
  for (std::size_t at = 1; at < bytes.size();) {
    const std::size_t end = bytes.find('\r', at);
    pieces.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  const std::string blank = pieces.back();
  pieces.pop_back();
  ASSERT_FALSE(pieces.empty()) << "no progress line before the blank";
  std::size_t widest = 0;
  for (const std::string& piece : pieces) {
    EXPECT_EQ(piece.rfind("satsweep: deciding line ", 0), 0U) << "not a progress line: " << piece;
    EXPECT_LT(piece.size(), columns) << "wraps: " << piece;
    widest = std::max(widest, piece.size());
  }
  EXPECT_EQ(blank.find_first_not_of(' '), std::string::npos) << "the last bytes do not blank it";
  EXPECT_GE(blank.size(), widest) << "the blank leaves part of the line";
  EXPECT_LT(blank.size(), columns);
}

class PacedProgress : public ::testing::TestWithParam<PacedCase> {
 protected:
  void SetUp() override {
    if (const std::string why = cpus_missing(GetParam().cpus); !why.empty()) GTEST_SKIP() << why;
  }
};

TEST_P(PacedProgress, ShowsTheLineOnATerminalOnlyAndChangesNothingElse) {
  const PacedCase& c = GetParam();
  const PacedRun run = run_paced(c);
  const std::size_t columns = c.columns != 0 ? c.columns : 80;
  if (c.stderr_kind == StderrKind::kTerminal) {
    EXPECT_TRUE(run.progress_seen) << describe(run.process);
    expect_progress_then_blank(run.process.stderr_bytes, columns);
  } else {
    EXPECT_EQ(run.process.stderr_bytes, "");
  }
  const ReportMatch match = match_report(run.report, kEntries);
  if (c.ending_signal != 0) {
    EXPECT_EQ(run.process.term_signal, c.ending_signal) << describe(run.process);
    EXPECT_EQ(match.whole_entries, 2U) << match.fault;
    EXPECT_TRUE(is_whole_entry_prefix(match)) << match.fault;
  } else {
    EXPECT_TRUE(run.process.exited_with(0)) << describe(run.process);
    EXPECT_TRUE(is_whole_report(match, kEntries)) << match.fault;
  }
  EXPECT_EQ(run.standard_output, kStandardOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PacedProgress,
    ::testing::Values(
        // A terminal that tells no width: the line stays within 79 columns.
        PacedCase{"OneCpuTerminalOfNoWidth", 1, StderrKind::kTerminal, 0, 0},
        // The whole line, "satsweep: deciding line 3, 2 done, 1.23 lines/s", would fill all 47
        // columns and wrap; the rate is left out instead.
        PacedCase{"SeveralCpusNarrowTerminal", 4, StderrKind::kTerminal, 47, 0},
        // The handler blanks the line before the signal ends the run.
        PacedCase{"OneCpuTerminalAndSigterm", 1, StderrKind::kTerminal, 0, SIGTERM},
        PacedCase{"SeveralCpusTerminalAndSigint", 4, StderrKind::kTerminal, 0, SIGINT},
        // A long run with standard error on a pipe writes nothing there.
        PacedCase{"OneCpuPipe", 1, StderrKind::kCapture, 0, 0},
        PacedCase{"SeveralCpusPipe", 4, StderrKind::kCapture, 0, 0}),
    [](const ::testing::TestParamInfo<PacedCase>& info) { return std::string(info.param.name); });

// The first line arrives alone, the rest after a pause: a program that took the first line for
// the input's only one, since nothing more was there yet, would lose the others.
TEST(PacedInputTest, ALineAfterAPauseIsStillRead) {
  if (const std::string why = cpus_missing(4); !why.empty()) GTEST_SKIP() << why;
  const ScratchDir dir;
  PacedInput input(dir);
  RunOptions options;
  options.working_dir = dir.path();
  options.cpus = first_cpus(4);
  options.stdout_kind = StdoutKind::kFile;
  options.stdout_file = dir / "stdout";
  StartedProgram program(satsweep_binary(), options);
  if (input.open()) {
    input.write("a*!b\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    input.write("(a+b\na*!a\n");
    input.close();
  }
  const RunResult run = program.finish();
  ASSERT_TRUE(run.exited_with(0)) << describe(run);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), kEntries);
  EXPECT_TRUE(is_whole_report(match, kEntries)) << match.fault;
  EXPECT_EQ(dir.read_file("stdout").value_or(""), kStandardOutput);
}

// Where the system lets no more than one thread start beside the main one, that worker reads the
// FIFO and decides what it read before it waits for more: the lines written before a pause get
// their entries during it.
TEST(PacedInputTest, LinesAreDecidedDuringAPauseWithOneWorker) {
  if (const std::string why = cpus_missing(4); !why.empty()) GTEST_SKIP() << why;
  const ScratchDir dir;
  PacedInput input(dir);
  dir.open_to_everyone();
  std::filesystem::permissions(dir / "input_date.txt", std::filesystem::perms::all);
  RunOptions options;
  options.working_dir = dir.path();
  options.cpus = first_cpus(4);
  options.stdout_kind = StdoutKind::kNullDevice;
  options.thread_limit = 2;
  StartedProgram program(satsweep_binary(), options);
  bool decided_in_the_pause = false;
  if (input.open()) {
    input.write(kBeforePause);
    const auto give_up = steady_clock::now() + std::chrono::seconds(20);
    while (!decided_in_the_pause && steady_clock::now() < give_up) {
      const std::string report = dir.read_file("result.txt").value_or("");
      decided_in_the_pause = match_report(report, kEntries).whole_entries == 2;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    input.write(kAfterPause);
    input.close();
  }
  const RunResult run = program.finish();
  ASSERT_TRUE(run.exited_with(0)) << describe(run);
  EXPECT_TRUE(decided_in_the_pause) << "the lines before the pause waited for the next";
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), kEntries);
  EXPECT_TRUE(is_whole_report(match, kEntries)) << match.fault;
}

// Real work instead of a pause: lines that only exhaustive evaluation decides, on one CPU (half
// a second each on a quiet machine). The decision holds the committing thread; the line is
// rewritten from its timer all the same.
TEST(Progress, IsShownWhileLinesAreDecided) {
  std::ifstream in(SATSWEEP_TEST_DATA "/parity_miter_26.txt", std::ios::binary);
  const std::string line(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(line.empty());
  const ScratchDir dir;
  dir.write_file("input_date.txt", line + line + line + line);
  RunOptions options;
  options.working_dir = dir.path();
  options.cpus = first_cpus(1);
  options.stderr_kind = StderrKind::kTerminal;
  const RunResult run = run_satsweep(options);

  ASSERT_TRUE(run.exited_with(0)) << describe(run);
  std::vector<ExpectedEntry> entries(4, {line.substr(0, line.find('\n')), false});
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries)) << match.fault;
  const auto shown_after = limits::kProgressDelay + 2 * limits::kProgressInterval;
  if (run.wall_seconds < std::chrono::duration<double>(shown_after).count()) {
    GTEST_SKIP() << "the run took " << run.wall_seconds << " s, too short to show progress";
  }
  expect_progress_then_blank(run.stderr_bytes, 80);
}

}  // namespace
}  // namespace satsweep::test
