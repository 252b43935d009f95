// Input and report files that cannot be read, created or filled: the run goes on, keeps every
// entry that reached the disk whole, and ends with status 0.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/robustness/program_runner.h"
#include "tests/robustness/report_check.h"

namespace satsweep::robustness {
namespace {

namespace fs = std::filesystem;

struct SetupCase {
  const char* name;
  std::function<void(const ScratchDir&)> setup;
  bool needs_permission_checks;  // the fault is a permission, which root passes through
};

void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

std::string case_name(const testing::TestParamInfo<SetupCase>& info) { return info.param.name; }

void expect_ran_to_the_end(const ExitStatus& status) {
  EXPECT_TRUE(status.exited) << "ended by signal " << status.signal;
  EXPECT_EQ(status.code, 0);
}

// --- the input cannot be read: an empty report ----------------------------------------------

const SetupCase kInputFaults[] = {
    {"IsDirectory", [](const ScratchDir& dir) { fs::create_directory(dir / "input_date.txt"); },
     false},
    {"Unreadable",
     [](const ScratchDir& dir) {
       dir.write_file("input_date.txt", "a\n");
       fs::permissions(dir / "input_date.txt", fs::perms::none);
     },
     true},
};

class InputFault : public testing::TestWithParam<SetupCase> {};

TEST_P(InputFault, LeavesAnEmptyReport) {
  if (GetParam().needs_permission_checks && permissions_are_bypassed()) {
    GTEST_SKIP() << "file permissions do not apply to this user";
  }
  const ScratchDir dir;
  dir.write_file("result.txt", "an old report\n");
  GetParam().setup(dir);

  expect_ran_to_the_end(run_with_stdout_file(dir.path(), dir / "stdout.txt"));

  EXPECT_EQ(dir.read_file("result.txt").value_or(""), "");
  EXPECT_EQ(dir.read_file("stdout.txt").value_or(""), "");
}

INSTANTIATE_TEST_SUITE_P(Input, InputFault, testing::ValuesIn(kInputFaults), case_name);

// --- the report cannot be created: every line is still searched -----------------------------

// The "(" left open writes one error line in each of the two evaluations of "(a*!a".
constexpr const char* kSearchedInput = "a\n(a*!a\nb*!b\n(a*!a\n";
constexpr std::uint64_t kSearchedErrorLines = 4;

const SetupCase kReportFaults[] = {
    {"FolderReadOnly",
     [](const ScratchDir& dir) {
       fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
     },
     true},
    {"WritesFailFromTheStart",
     [](const ScratchDir& dir) { fs::create_symlink("/dev/full", dir / "result.txt"); }, false},
};

class ReportFault : public testing::TestWithParam<SetupCase> {};

TEST_P(ReportFault, EveryLineIsStillSearched) {
  if (GetParam().needs_permission_checks && permissions_are_bypassed()) {
    GTEST_SKIP() << "file permissions do not apply to this user";
  }
  const ScratchDir dir;
  const ScratchDir out;
  dir.write_file("input_date.txt", kSearchedInput);
  GetParam().setup(dir);

  expect_ran_to_the_end(run_with_stdout_file(dir.path(), out / "stdout.txt"));

  EXPECT_EQ(out.read_file("stdout.txt").value_or(""), error_lines(kSearchedErrorLines));
}

INSTANTIATE_TEST_SUITE_P(Report, ReportFault, testing::ValuesIn(kReportFaults), case_name);

// --- the disk fills while the report is written ---------------------------------------------

constexpr int kFillLines = 3000;  // a report of about 200 KB, far more than the room left

// Lines with known verdicts; every tenth leaves a "(" open so that standard output shows that
// the search went on to the last line.
std::vector<ExpectedEntry> filling_entries(std::uint64_t& error_count) {
  std::vector<ExpectedEntry> entries;
  for (int i = 0; i < kFillLines; ++i) {
    if (i % 10 == 9) {
      entries.push_back({"(a*!a", false});
      error_count += 2;
    } else {
      entries.push_back({i % 2 == 0 ? "a*!b" : "(a+b)*!(a+b)", i % 2 == 0});
    }
  }
  return entries;
}

std::string input_of(const std::vector<ExpectedEntry>& entries) {
  std::string input;
  for (const ExpectedEntry& e : entries) input += e.line + "\n";
  return input;
}

void expect_cut_report(const std::string& report, const std::vector<ExpectedEntry>& entries) {
  const ReportMatch match = match_report(report, entries);
  EXPECT_TRUE(match.tail_ok) << match.fault;
  EXPECT_GT(match.whole_entries, 0U);
  EXPECT_LT(match.whole_entries, entries.size());
}

// A tmpfs mounted over a folder for as long as it lives.
class SmallFileSystem {
 public:
  SmallFileSystem(const fs::path& where, const char* size_option)
      : where_(where), mounted_(mount("tmpfs", where.c_str(), "tmpfs", 0, size_option) == 0) {}
  ~SmallFileSystem() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_;
};

// A tmpfs too small for the report, where mounting is allowed.
TEST(DiskFull, SmallFileSystemKeepsTheEntriesWritten) {
  const ScratchDir dir;
  const ScratchDir out;
  const SmallFileSystem small(dir.path(), "size=96k");
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::uint64_t error_count = 0;
  const std::vector<ExpectedEntry> entries = filling_entries(error_count);
  dir.write_file("input_date.txt", input_of(entries));  // about 30 KB of the room

  expect_ran_to_the_end(run_with_stdout_file(dir.path(), out / "stdout.txt"));

  expect_cut_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_EQ(out.read_file("stdout.txt").value_or(""), error_lines(error_count));
}

// The same fault anywhere: a limit on the size of the files that the program writes.
TEST(DiskFull, FileSizeLimitKeepsTheEntriesWritten) {
  const ScratchDir dir;
  std::uint64_t error_count = 0;
  const std::vector<ExpectedEntry> entries = filling_entries(error_count);
  dir.write_file("input_date.txt", input_of(entries));
  RunOptions options;
  options.stdout_fd = RunOptions::kClosed;
  options.file_size_limit = 40000;

  expect_ran_to_the_end(run_program(dir.path(), options));

  const std::string report = dir.read_file("result.txt").value_or("");
  EXPECT_EQ(report.size(), options.file_size_limit);
  expect_cut_report(report, entries);
}

}  // namespace
}  // namespace satsweep::robustness
