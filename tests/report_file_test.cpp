// The report file on its own: a write that stops part way, as a limit on file size stops it,
// keeps every entry it finished and none of the rest.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/files.h"
#include "tests/support/scratch_dir.h"

namespace satsweep {
namespace {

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

// Three entries of different lengths (40, 50 and 60 bytes), as the batch hands them over.
const std::vector<std::string> kEntries = {std::string(39, 'a') + "\n", std::string(49, 'b') + "\n",
                                           std::string(59, 'c') + "\n"};

struct StoppedWrite {
  const char* name;
  rlim_t limit;      // where the file system stops the write
  std::size_t kept;  // entries left in the report
};

void PrintTo(const StoppedWrite& c, std::ostream* os) { *os << c.name; }

class ReportFileStopped : public testing::TestWithParam<StoppedWrite> {};

// The entries are held and leave together, in one write, at the flush.
TEST_P(ReportFileStopped, KeepsTheEntriesItFinished) {
  const test::ScratchDir dir;
  const std::string report_name = (dir / "result.txt").string();
  const std::string input_name = (dir / "input_date.txt").string();
  int error = 0;
  {
    const FileSizeLimit limit(GetParam().limit);
    ASSERT_TRUE(limit.set());
    ReportFile report(report_name.c_str(), input_name.c_str());
    for (const std::string& entry : kEntries) {
      report.sputn(entry.data(), static_cast<std::streamsize>(entry.size()));
    }
    EXPECT_EQ(report.pubsync(), -1);
    error = report.error();
  }
  EXPECT_EQ(error, EFBIG);
  std::string kept;
  for (std::size_t i = 0; i < GetParam().kept; ++i) kept += kEntries[i];
  EXPECT_EQ(dir.read_file("result.txt").value_or("missing"), kept);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ReportFileStopped,
    testing::Values(
        // Before the first entry ends: nothing of it stays.
        StoppedWrite{"InsideTheFirstEntry", 10, 0},
        // Exactly where the first entry ends: that entry is whole on disk and stays.
        StoppedWrite{"WhereTheFirstEntryEnds", 40, 1},
        // Inside the third: the two before it stay.
        StoppedWrite{"InsideTheThirdEntry", 100, 2}),
    [](const testing::TestParamInfo<StoppedWrite>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace satsweep
