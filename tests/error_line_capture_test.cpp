// Error lines captured on a thread: counted for that thread alone, never written, and the same
// count as the writer would have received.

#include <gtest/gtest.h>

#include <cstdio>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "formula/formula.h"
#include "runtime/error_line.h"
#include "tests/support/error_line_count.h"

namespace satsweep {
namespace {

// Searches `text` (postfix, over `n` letters) on this thread.
void search(const std::string& text, std::int32_t n) {
  bool flag = false;
  search_assignments(std::vector<std::int32_t>(static_cast<std::size_t>(n), 0), text, 0, n - 1,
                     flag);
  flush_error_lines();
}

std::uint64_t captured_search(const std::string& text, std::int32_t n) {
  const ErrorLineCapture capture;
  search(text, n);
  return capture.lines();
}

// Through the fast search (a count written at once) and the one-assignment-at-a-time path (a
// letter joined to a digit is evaluated one assignment at a time, a line per evaluation).
TEST(ErrorLineCapture, CountsWhatTheWriterWouldReceiveAndWritesNothing) {
  const struct {
    std::string text;
    std::int32_t n;
  } cases[] = {{"a b * c * d * ( ", 4}, {"a b * a ! * ( ", 2}, {"a2 b + ( ( ", 2}};
  for (const auto& c : cases) {
    const test::ErrorLineCount written;
    search(c.text, c.n);
    const std::uint64_t uncaptured = written.lines();
    EXPECT_GT(uncaptured, 0U) << c.text;
    EXPECT_EQ(captured_search(c.text, c.n), uncaptured) << c.text;
    EXPECT_EQ(written.lines(), uncaptured) << c.text;
  }
}

TEST(ErrorLineCapture, EachThreadCountsOnlyItsOwnLines) {
  const test::ErrorLineCount written;
  std::vector<std::uint64_t> counts(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&counts, t] {
      // t + 1 letters, never true: 2^(t+1) evaluations, one error line each.
      std::string text = "a a ! * ";
      for (std::size_t v = 1; v <= t; ++v)
        text += std::string(1, static_cast<char>('a' + v)) + " * ";
      for (int round = 0; round < 50; ++round) {
        counts[t] += captured_search(text + "( ", static_cast<std::int32_t>(t + 1));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < counts.size(); ++t) EXPECT_EQ(counts[t], 50U << (t + 1)) << t;
  EXPECT_EQ(written.lines(), 0U);
}

TEST(ErrorLineCapture, SaturatesAndEndsWithItsScope) {
  const test::ErrorLineCount written;
  {
    const ErrorLineCapture capture;
    write_error_lines(UINT64_MAX - 1);
    write_error_lines(5);
    EXPECT_EQ(capture.lines(), UINT64_MAX);
  }
  write_error_lines(3);
  EXPECT_EQ(written.lines(), 3U);
}

// What a committing thread asks before it lets error lines hold entries back: only a stream that
// shows them does, not the null device, nor a thread whose lines are captured.
TEST(ErrorLineCapture, OnlyAStreamThatShowsThemIsReached) {
  std::FILE* shown = std::tmpfile();
  ASSERT_NE(shown, nullptr);
  set_error_line_fd(fileno(shown));
  EXPECT_TRUE(error_lines_reach_output());
  {
    const ErrorLineCapture capture;
    EXPECT_FALSE(error_lines_reach_output());
  }
#ifndef _WIN32
  const int null_device = open("/dev/null", O_WRONLY);
  ASSERT_GE(null_device, 0);
  set_error_line_fd(null_device);
  EXPECT_FALSE(error_lines_reach_output());
#endif
  set_error_line_fd(-1);
  EXPECT_FALSE(error_lines_reach_output());
  std::fclose(shown);
#ifndef _WIN32
  close(null_device);
#endif
}

}  // namespace
}  // namespace satsweep
