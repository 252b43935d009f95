// The report file on its own: its writes end where entries end and cross a page boundary of the
// file only inside an entry that crosses it, and a write that stops part way, as a limit on file
// size stops it, keeps every entry it finished and none of the rest.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "driver/files.h"
#include "tests/support/scratch_dir.h"

namespace satsweep {
namespace {

// --- where a write ends ------------------------------------------------------------------------

struct WriteEndCase {
  const char* name;
  std::uint64_t offset;  // where `from` lies in the file
  std::size_t from;
  std::vector<std::size_t> ends;  // the last one is the bytes handed over
  std::size_t expected;
};

void PrintTo(const WriteEndCase& c, std::ostream* os) { *os << c.name; }

class WriteEnd : public testing::TestWithParam<WriteEndCase> {};

TEST_P(WriteEnd, LeavesAnEntryThatCrossesTheNextPageAlone) {
  const WriteEndCase& c = GetParam();
  EXPECT_EQ(write_end(c.offset, c.from, c.ends.back(), c.ends), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteEnd,
    testing::Values(
        // Entries that all end before the page does leave in one write.
        WriteEndCase{"AllWithinThePage", 0, 0, {100, 200, 300}, 300},
        // The entry that crosses the boundary waits for a write of its own...
        WriteEndCase{"UpToTheEntryThatCrosses", 0, 0, {4000, 4100, 4200}, 4000},
        // ...which is the next.
        WriteEndCase{"TheEntryThatCrossesAlone", 4000, 4000, {4000, 4100, 4200}, 4100},
        // One that ends exactly on it is too: the next write starts on the boundary.
        WriteEndCase{"UpToTheEntryThatEndsOnIt", 0, 0, {2048, 4096, 4200}, 4096},
        WriteEndCase{"StartingOnABoundary", 4096, 0, {4095, 4096, 5000}, 4096},
        // Later in the batch and the file: the boundary is the file's, 12288, at 2588 here.
        WriteEndCase{"LaterInTheFile", 10000, 300, {300, 1000, 2000, 2700, 3000}, 2000},
        // An entry over several pages goes alone.
        WriteEndCase{"AnEntryOverSeveralPages", 100, 0, {20000, 20100}, 20000},
        WriteEndCase{"AnEntryOverSeveralPagesAfterOthers", 100, 0, {50, 20000, 20100}, 50}),
    [](const testing::TestParamInfo<WriteEndCase>& info) { return std::string(info.param.name); });

// The writes this thread has made, as the kernel counts them; -1 where it does not tell.
long writes_made() {
  std::ifstream io("/proc/thread-self/io");
  for (std::string field; io >> field;) {
    long value = 0;
    io >> value;
    if (field == "syscw:") return value;
  }
  return -1;
}

// After an entry of 4,000 bytes, 110 of 40 leave in five writes: the entries ending at 4,120 and
// 8,200 bytes of the file cross its page boundaries and each goes alone, the writes before them
// ending at 4,080 and 8,160, and the last at 8,400. Not in one write, nor one each, nor at the
// boundaries of the batch (4,096 bytes into it).
TEST(ReportFileWrites, LeaveEachEntryThatCrossesAPageOfTheFileAlone) {
  if (writes_made() < 0) GTEST_SKIP() << "the kernel does not count this thread's writes";
  const test::ScratchDir dir;
  const std::string report_name = (dir / "result.txt").string();
  const std::string input_name = (dir / "input_date.txt").string();
  std::string expected = std::string(3999, 'a') + "\n";
  long writes = 0;
  {
    ReportFile report(report_name.c_str(), input_name.c_str());
    report.sputn(expected.data(), static_cast<std::streamsize>(expected.size()));
    ASSERT_EQ(report.pubsync(), 0);
    const long before = writes_made();
    const std::string entry = std::string(39, 'b') + "\n";
    for (int i = 0; i < 110; ++i) {
      report.sputn(entry.data(), static_cast<std::streamsize>(entry.size()));
      expected += entry;
    }
    ASSERT_EQ(report.pubsync(), 0);
    writes = writes_made() - before;
  }
  EXPECT_EQ(writes, 5);
  EXPECT_EQ(dir.read_file("result.txt").value_or("missing"), expected);
}

// --- a write that stops part way ------------------------------------------------------------

// A limit on the size of the files this process writes, with SIGXFSZ ignored so that a write
// past it fails instead of ending the tests; both are put back when it goes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &old_action_);
    const rlimit limit{bytes, old_limit_.rlim_max};
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    sigaction(SIGXFSZ, &old_action_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool set() const { return set_; }

 private:
  rlimit old_limit_{};
  struct sigaction old_action_ {};
  bool set_ = false;
};

struct StoppedWrite {
  const char* name;
  std::vector<std::size_t> sizes;  // of the entries handed over together
  rlim_t limit;                    // where the file system stops the write
  std::size_t kept;                // entries left in the report
};

void PrintTo(const StoppedWrite& c, std::ostream* os) { *os << c.name; }

class ReportFileStopped : public testing::TestWithParam<StoppedWrite> {};

// The entries are held and leave together at the flush: the first three rows in one write, the
// last two in two, the second from 5,000 bytes on (the first entry that reaches 4,096 ends the
// first).
TEST_P(ReportFileStopped, KeepsTheEntriesItFinished) {
  std::vector<std::string> entries;
  for (const std::size_t size : GetParam().sizes) {
    entries.push_back(std::string(size - 1, static_cast<char>('a' + entries.size())) + "\n");
  }
  const test::ScratchDir dir;
  const std::string report_name = (dir / "result.txt").string();
  const std::string input_name = (dir / "input_date.txt").string();
  int error = 0;
  {
    const FileSizeLimit limit(GetParam().limit);
    ASSERT_TRUE(limit.set());
    ReportFile report(report_name.c_str(), input_name.c_str());
    for (const std::string& entry : entries) {
      report.sputn(entry.data(), static_cast<std::streamsize>(entry.size()));
    }
    EXPECT_EQ(report.pubsync(), -1);
    error = report.error();
  }
  EXPECT_EQ(error, EFBIG);
  std::string kept;
  for (std::size_t i = 0; i < GetParam().kept; ++i) kept += entries[i];
  EXPECT_EQ(dir.read_file("result.txt").value_or("missing"), kept);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ReportFileStopped,
    testing::Values(
        // Before the first entry ends: nothing of it stays.
        StoppedWrite{"InsideTheFirstEntry", {40, 50, 60}, 10, 0},
        // Exactly where the first entry ends: that entry is whole on disk and stays.
        StoppedWrite{"WhereTheFirstEntryEnds", {40, 50, 60}, 40, 1},
        // Inside the third: the two before it stay.
        StoppedWrite{"InsideTheThirdEntry", {40, 50, 60}, 100, 2},
        // The first write whole, the second stopped at its start or inside its second entry.
        StoppedWrite{"WhereALaterWriteStarts", {3000, 2000, 500, 500}, 5000, 2},
        StoppedWrite{"InsideALaterWrite", {3000, 2000, 500, 500}, 5600, 3}),
    [](const testing::TestParamInfo<StoppedWrite>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace satsweep
