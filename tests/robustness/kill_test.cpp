// A run killed outright (SIGKILL) leaves every entry it finished whole on disk: the report is
// flushed after each of its lines, so nothing finished waits in a buffer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/robustness/program_runner.h"
#include "tests/robustness/report_check.h"

namespace satsweep::robustness {
namespace {

std::string input_of(const std::vector<ExpectedEntry>& entries) {
  std::string input;
  for (const ExpectedEntry& e : entries) input += e.line + "\n";
  return input;
}

// Polls until `ready` holds; false when it never did within a generous while.
bool wait_until(const std::function<bool()>& ready) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::uintmax_t size_of(const std::filesystem::path& file) {
  std::error_code ignored;
  const std::uintmax_t size = std::filesystem::file_size(file, ignored);
  return ignored ? 0 : size;
}

int make_pipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  return ends[1];
}

// The program is stopped inside a search: its standard output is a pipe that nobody reads, and
// the fourth line owes far more error lines than the pipe holds.
TEST(Killed, InsideASearchKeepsTheEntriesBefore) {
  const std::vector<ExpectedEntry> entries = {{"a*!b", true},
                                              {"a*!a", false},
                                              {"(a+b)*c", true},
                                              {std::string(100'000, '(') + "a*!a", false},
                                              {"a", true}};
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(entries));
  int ends[2];
  RunOptions options;
  options.stdout_fd = make_pipe(ends);
  const pid_t pid = start_program(dir.path(), options);
  close(ends[1]);

  const bool three_done = wait_until([&] {
    return size_of(dir / "result.txt") > 0 &&
           match_report(dir.read_file("result.txt").value_or(""), entries).whole_entries >= 3;
  });
  kill(pid, SIGKILL);
  const ExitStatus status = wait_program(pid);
  close(ends[0]);

  ASSERT_TRUE(three_done) << "the first three entries never appeared";
  EXPECT_EQ(status.signal, SIGKILL);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_EQ(match.whole_entries, 3U) << match.fault;
  EXPECT_TRUE(match.tail_empty);
}

// The program is stopped at whatever point it reached in a long stream of lines.
TEST(Killed, AnywhereInAStreamKeepsTheEntriesBefore) {
  constexpr int kLines = 200'000;
  std::vector<ExpectedEntry> entries;
  entries.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    entries.push_back(i % 3 == 0 ? ExpectedEntry{"a*!a", false} : ExpectedEntry{"a*!b", true});
  }
  const ScratchDir dir;
  dir.write_file("input_date.txt", input_of(entries));
  RunOptions options;
  options.stdout_fd = RunOptions::kClosed;
  const pid_t pid = start_program(dir.path(), options);

  wait_until([&] { return size_of(dir / "result.txt") >= std::uintmax_t{256} * 1024; });
  kill(pid, SIGKILL);
  wait_program(pid);

  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(match.tail_ok) << match.fault;
  EXPECT_GT(match.whole_entries, 0U);
}

}  // namespace
}  // namespace satsweep::robustness
