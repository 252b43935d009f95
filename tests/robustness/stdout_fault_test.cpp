// Standard output that fails while a formula owes it millions of error lines: the run still
// writes the whole report and ends with status 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "formula/error_line.h"
#include "tests/robustness/program_runner.h"
#include "tests/robustness/report_check.h"

namespace satsweep::robustness {
namespace {

constexpr int kOpenParens = 1'000'000;

// Two lines that owe millions of error lines, each followed by lines that must still be searched
// and reported: a million "(" left open before "a*!a", which writes a million error lines in each
// of its two evaluations, and a "(" left open before a contradiction of 20 letters, which writes
// one in each of its 2^20 evaluations.
std::vector<ExpectedEntry> flooding_entries() {
  return {{std::string(kOpenParens, '(') + "a*!a", false},
          {"a", true},
          {"(a*(!a)*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p*q*r*s*t", false},
          {"b*!b", false}};
}

enum class Sink {
  kClosed,           // no descriptor 1 at all
  kDevFull,          // every write fails with "no space"
  kPipeClosedFirst,  // the reader is gone before the program starts
  kPipeClosedLater,  // the reader takes a megabyte of it, then goes
};

struct SinkCase {
  const char* name;
  Sink sink;
};

void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.name; }

class StdoutFault : public testing::TestWithParam<SinkCase> {};

// Reads the pipe until the writer is gone or `limit` bytes came; returns what came.
std::string drain(int fd, std::uint64_t limit) {
  std::string got;
  char buffer[1 << 16];
  while (got.size() < limit) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Runs the program with the sink of `sink`; returns the bytes that reached a reader.
std::string run_into(Sink sink, const ScratchDir& dir, ExitStatus& status) {
  RunOptions options;
  if (sink == Sink::kClosed) {
    status = run_program(dir.path(), options);
    return {};
  }
  if (sink == Sink::kDevFull) {
    options.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    status = run_program(dir.path(), options);
    close(options.stdout_fd);
    return {};
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  if (sink == Sink::kPipeClosedFirst) close(ends[0]);
  options.stdout_fd = ends[1];
  const pid_t pid = start_program(dir.path(), options);
  close(ends[1]);
  std::string got;
  if (sink != Sink::kPipeClosedFirst) {
    got = drain(ends[0], 1 << 20);
    close(ends[0]);
  }
  status = wait_program(pid);
  return got;
}

TEST_P(StdoutFault, ReportIsWholeAndStatusZero) {
  const Sink sink = GetParam().sink;
  const ScratchDir dir;
  const std::vector<ExpectedEntry> entries = flooding_entries();
  std::string input;
  for (const ExpectedEntry& e : entries) input += e.line + "\n";
  dir.write_file("input_date.txt", input);

  ExitStatus status;
  const std::string got = run_into(sink, dir, status);

  EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
  EXPECT_EQ(status.code, 0);
  const ReportMatch match = match_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_TRUE(is_whole_report(match, entries))
      << match.fault << "; whole entries: " << match.whole_entries;
  // What reached the reader before it left is the start of the error lines, unbroken.
  const std::string start = error_lines(got.size() / kErrorLine.size() + 1).substr(0, got.size());
  EXPECT_TRUE(got == start) << "error lines garbled";
}

INSTANTIATE_TEST_SUITE_P(Stdout, StdoutFault,
                         testing::Values(SinkCase{"Closed", Sink::kClosed},
                                         SinkCase{"DevFull", Sink::kDevFull},
                                         SinkCase{"PipeClosedFirst", Sink::kPipeClosedFirst},
                                         SinkCase{"PipeClosedLater", Sink::kPipeClosedLater}),
                         [](const testing::TestParamInfo<SinkCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace satsweep::robustness
