// A run ended by a signal at any moment leaves a report of whole entries: entries leave in whole
// writes as soon as they and every entry before them are decided, so nothing finished waits in a
// buffer and no entry is half written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/ending_signals.h"
#include "tests/support/report_check.h"

namespace satsweep::test {
namespace {

// Polls until `ready` holds; false when it never did within a generous while.
bool wait_until(const std::function<bool()>& ready) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

std::uintmax_t size_of(const std::filesystem::path& file) {
  std::error_code ignored;
  const std::uintmax_t size = std::filesystem::file_size(file, ignored);
  return ignored ? 0 : size;
}

// The program is stopped inside a search: its standard output is a pipe that nobody reads, and
// the fourth line owes far more error lines than the pipe holds. The entries before it are on
// disk all the same; with a long first line, on several CPUs, the lines after it are decided by
// the time it is, so all of them are ready at once, and the entries before the fourth still may
// not wait for its error lines.
class KilledWhileStdoutIsFull : public testing::TestWithParam<std::size_t> {};

// "a*!b" with `spaces` spaces after the "a".
std::string padded_first_line(std::size_t spaces) {
  std::string line = "a";
  line.append(spaces, ' ');
  return line + "*!b";
}

TEST_P(KilledWhileStdoutIsFull, KeepsTheEntriesBefore) {
  const std::vector<ExpectedEntry> entries = {{padded_first_line(GetParam()), true},
                                              {"a*!a", false},
                                              {"(a+b)*c", true},
                                              {std::string(100'000, '(') + "a*!a", false},
                                              {"a", true}};
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(entries));
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  RunOptions options;
  options.working_dir = dir.path();
  options.stdout_kind = StdoutKind::kDescriptor;
  options.stdout_fd = ends[1];
  StartedProgram program(satsweep_binary(), options);
  close(ends[1]);

  const bool three_done = wait_until([&] {
    return size_of(dir / "result.txt") > 0 &&
           match_report(dir.read_file("result.txt").value_or(""), entries).whole_entries >= 3;
  });
  kill(program.pid(), SIGKILL);
  const RunResult run = program.finish();
  close(ends[0]);

  ASSERT_TRUE(three_done) << "the first three entries never appeared";
  EXPECT_EQ(run.term_signal, SIGKILL);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_EQ(match.whole_entries, 3U) << match.fault;
  EXPECT_TRUE(match.tail_empty);
}

INSTANTIATE_TEST_SUITE_P(FirstLine, KilledWhileStdoutIsFull, testing::Values(0, 2'000'000),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return info.param == 0 ? std::string("Short") : std::string("Long");
                         });

class KilledInAStream : public testing::TestWithParam<int> {
 protected:
  // The kernel copies a write into a file a page at a time and gives up between pages for a
  // signal that cannot wait; so SIGKILL, and only SIGKILL, may leave the start of the one entry
  // that crossed a page boundary, and then the report ends exactly at that boundary.
  bool cut_at_a_page_by_sigkill(const ReportMatch& match, std::size_t size) const {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return GetParam() == SIGKILL && match.tail_ok && size % page == 0;
  }
};

// The program is stopped at whatever point it reached in a long stream of lines, several times
// at random moments: an entry written in pieces, or a buffer flushed when full, would leave a
// torn entry in one of them.
TEST_P(KilledInAStream, LeavesWholeEntriesOnly) {
  constexpr int kLines = 200'000;
  constexpr int kKills = 8;
  std::vector<ExpectedEntry> entries;
  entries.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    entries.push_back(i % 3 == 0 ? ExpectedEntry{"a*!a", false} : ExpectedEntry{"a*!b", true});
  }
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(entries));
  std::mt19937 rng(static_cast<unsigned>(GetParam()));
  std::uniform_int_distribution<std::uintmax_t> threshold(1, 512 * 1024);
  for (int k = 0; k < kKills; ++k) {
    std::filesystem::remove(dir / "result.txt");
    RunOptions options;
    options.working_dir = dir.path();
    options.stdout_kind = StdoutKind::kClosed;
    StartedProgram program(satsweep_binary(), options);
    const std::uintmax_t at = threshold(rng);
    wait_until([&] { return size_of(dir / "result.txt") >= at; });
    kill(program.pid(), GetParam());
    const RunResult run = program.finish();

    const std::string report = dir.read_file("result.txt").value_or("");
    const ReportMatch match = match_report(report, entries);
    EXPECT_TRUE(is_whole_entry_prefix(match) || cut_at_a_page_by_sigkill(match, report.size()))
        << "kill " << k << " at " << at << " bytes: " << match.fault
        << "; whole entries: " << match.whole_entries;
    EXPECT_GT(match.whole_entries, 0U);
    // On a loaded machine the program may finish before the signal arrives; then it is whole.
    if (!run.exited_with(0) || match.whole_entries != entries.size()) {
      EXPECT_EQ(run.term_signal, GetParam()) << describe(run);
    }
  }
}

std::string signal_test_name(const testing::TestParamInfo<int>& info) {
  return signal_name(info.param);
}

// SIGKILL, which cannot wait, and every signal that waits for the entry being written.
std::vector<int> killing_signals() {
  std::vector<int> signals = ending_signals();
  signals.insert(signals.begin(), SIGKILL);
  return signals;
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledInAStream, testing::ValuesIn(killing_signals()),
                         signal_test_name);

// A run started with SIGHUP ignored (nohup) keeps it ignored: hang-ups sent all through the run
// change nothing, and every entry is written.
TEST(Killed, NotBySignalsTheRunStartedWithIgnored) {
  constexpr int kLines = 100'000;
  std::vector<ExpectedEntry> entries;
  entries.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    entries.push_back(i % 3 == 0 ? ExpectedEntry{"a*!a", false} : ExpectedEntry{"a*!b", true});
  }
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(entries));
  RunOptions options;
  options.working_dir = dir.path();
  options.stdout_kind = StdoutKind::kClosed;
  options.ignored_signals = {SIGHUP};
  StartedProgram program(satsweep_binary(), options);
  // Hang-ups from the first entry on, while the program runs.
  wait_until([&] { return size_of(dir / "result.txt") > 0; });
  for (int i = 0; i < 200 && kill(program.pid(), SIGHUP) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const RunResult run = program.finish();
  EXPECT_TRUE(run.exited_with(0)) << describe(run);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries))
      << match.fault << "; whole entries: " << match.whole_entries;
}

// An ending signal that arrives while an entry is being written waits for the write, then ends
// the run by that signal: the report is a FIFO and its first entry is longer than a pipe holds,
// so the write blocks until the test reads; the signal comes meanwhile, and then the test drains
// the FIFO. A signal that did not wait would end the run with the pipe's worth of the entry.
class KilledDuringAWrite : public testing::TestWithParam<int> {};

TEST_P(KilledDuringAWrite, BySignalsThatWaitForTheEntry) {
  const std::string long_line = "a" + std::string(std::size_t{1} << 18, ' ');
  const std::vector<ExpectedEntry> entries = {{long_line, true}, {"a*!a", false}, {"a", true}};
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(entries));
  const std::filesystem::path fifo = dir / "result.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunOptions options;
  options.working_dir = dir.path();
  options.stdout_kind = StdoutKind::kClosed;
  options.cpus = first_cpus(1);
  StartedProgram program(satsweep_binary(), options);
  const int reader = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The write of the first entry fills the pipe and waits for a reader.
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  ASSERT_TRUE(wait_until([&] {
    int queued = 0;
    return ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity;
  }));
  kill(program.pid(), GetParam());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string report;
  char piece[1 << 16];
  for (ssize_t n; (n = read(reader, piece, sizeof piece)) != 0;) {
    if (n > 0) report.append(piece, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(reader);
  const RunResult run = program.finish();
  EXPECT_EQ(run.term_signal, GetParam()) << describe(run);
  const ReportMatch match = match_report(report, entries);
  EXPECT_EQ(match.whole_entries, 1U) << match.fault;
  EXPECT_TRUE(match.tail_empty);
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledDuringAWrite, testing::ValuesIn(ending_signals()),
                         signal_test_name);

}  // namespace
}  // namespace satsweep::test
