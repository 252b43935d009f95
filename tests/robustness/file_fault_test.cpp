// Input and report files that cannot be read, created or filled. An input that cannot be read
// gives an empty report and status 0; a report that cannot be written leaves every line still
// decided (its error lines written), keeps the entries that reached the disk whole, and ends with
// status 1. Standard error names the file and the reason.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"

namespace satsweep::test {
namespace {

namespace fs = std::filesystem;

struct SetupCase {
  const char* name;
  std::function<void(const ScratchDir&)> setup;
  const char* reason;  // what standard error gives as the reason
};

void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

std::string case_name(const testing::TestParamInfo<SetupCase>& info) { return info.param.name; }

// Runs as "nobody" where the tests run as root, so that permissions apply. The folder must have
// been opened to everyone first.
RunResult run_unprivileged(const ScratchDir& dir, const fs::path& stdout_file) {
  RunOptions options;
  options.working_dir = dir.path();
  options.stdout_kind = StdoutKind::kFile;
  options.stdout_file = stdout_file;
  options.unprivileged = true;
  return run_satsweep(options);
}

// --- the input cannot be read: an empty report ----------------------------------------------

const SetupCase kInputFaults[] = {
    {"IsDirectory", [](const ScratchDir& dir) { fs::create_directory(dir / "input_date.txt"); },
     "Is a directory"},
    {"Unreadable",
     [](const ScratchDir& dir) {
       dir.write_file("input_date.txt", "a\n");
       fs::permissions(dir / "input_date.txt", fs::perms::none);
     },
     "Permission denied"},
    {"DanglingLink",
     [](const ScratchDir& dir) { fs::create_symlink(dir / "nowhere", dir / "input_date.txt"); },
     "No such file or directory"},
};

class InputFault : public testing::TestWithParam<SetupCase> {};

TEST_P(InputFault, LeavesAnEmptyReport) {
  const ScratchDir dir;
  const ScratchDir out;
  dir.write_file("result.txt", "an old report\n");
  fs::permissions(dir / "result.txt", fs::perms::all);  // "nobody" may empty it
  dir.open_to_everyone();
  GetParam().setup(dir);

  const RunResult run = run_unprivileged(dir, out / "stdout.txt");

  EXPECT_TRUE(run.exited_with(0)) << describe(run);
  EXPECT_EQ(run.stderr_bytes, message("input_date.txt", GetParam().reason));
  EXPECT_EQ(dir.read_file("result.txt").value_or("missing"), "");
  EXPECT_EQ(out.read_file("stdout.txt").value_or(""), "");
}

INSTANTIATE_TEST_SUITE_P(Input, InputFault, testing::ValuesIn(kInputFaults), case_name);

// --- the report cannot be created: every line is still searched -----------------------------

// The "(" left open writes one error line in each of the two evaluations of "(a*!a".
constexpr const char* kSearchedInput = "a\n(a*!a\nb*!b\n(a*!a\n";
constexpr std::uint64_t kSearchedErrorLines = 4;

const SetupCase kReportFaults[] = {
    {"FolderReadOnly",
     [](const ScratchDir& dir) {
       fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
     },
     "Permission denied"},
    {"ReportReadOnly",
     [](const ScratchDir& dir) {
       dir.write_file("result.txt", "an old report\n");
       fs::permissions(dir / "result.txt", fs::perms::owner_read | fs::perms::others_read);
     },
     "Permission denied"},
    {"WritesFailFromTheStart",
     [](const ScratchDir& dir) { fs::create_symlink("/dev/full", dir / "result.txt"); },
     "No space left on device"},
};

class ReportFault : public testing::TestWithParam<SetupCase> {};

TEST_P(ReportFault, EveryLineIsStillSearched) {
  const ScratchDir dir;
  const ScratchDir out;
  dir.write_file("input_date.txt", kSearchedInput);
  dir.open_to_everyone();
  GetParam().setup(dir);

  const RunResult run = run_unprivileged(dir, out / "stdout.txt");

  EXPECT_TRUE(run.exited_with(1)) << describe(run);
  EXPECT_EQ(run.stderr_bytes, message("result.txt", GetParam().reason));
  EXPECT_EQ(out.read_file("stdout.txt").value_or(""), error_lines(kSearchedErrorLines));
  fs::permissions(dir.path(), fs::perms::owner_all);
  const std::string report = dir.read_file("result.txt").value_or("");
  EXPECT_TRUE(report.empty() || report == "an old report\n") << report;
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

// The report holds whole entries only, as many as fit.
void expect_cut_report(const std::string& report, const std::vector<ExpectedEntry>& entries) {
  const ReportMatch match = match_report(report, entries);
  EXPECT_TRUE(is_whole_entry_prefix(match))
      << match.fault << "; whole entries: " << match.whole_entries << "; " << report.size()
      << " bytes";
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

  const RunResult run = run_with_stdout_file(dir, out / "stdout.txt");

  EXPECT_TRUE(run.exited_with(1)) << describe(run);
  EXPECT_EQ(run.stderr_bytes, message("result.txt", "No space left on device"));
  expect_cut_report(dir.read_file("result.txt").value_or(""), entries);
  EXPECT_EQ(out.read_file("stdout.txt").value_or(""), error_lines(error_count));
}

// The same fault anywhere: a limit on the size of the files that the program writes. The runner
// leaves SIGXFSZ at its default action, which would end the program at the first write past it.
// On several CPUs the short lines are decided in rows whose entries leave in one write, which the
// limit stops part way: the report is still cut back only to the last whole entry, as on one.
class FileSizeLimit : public testing::TestWithParam<std::size_t> {};

TEST_P(FileSizeLimit, KeepsTheEntriesWritten) {
  if (const std::string why = cpus_missing(GetParam()); !why.empty()) GTEST_SKIP() << why;
  for (const std::uint64_t limit : {40000, 40033}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const ScratchDir dir;
    const ScratchDir out;
    std::uint64_t error_count = 0;
    const std::vector<ExpectedEntry> entries = filling_entries(error_count);
    dir.write_file("input_date.txt", input_of(entries));
    RunOptions options;
    options.working_dir = dir.path();
    options.stdout_kind = StdoutKind::kFile;
    options.stdout_file = out / "stdout.txt";
    options.file_size_limit = limit;
    options.cpus = first_cpus(GetParam());

    const RunResult run = run_satsweep(options);

    EXPECT_TRUE(run.exited_with(1)) << describe(run);
    EXPECT_EQ(run.stderr_bytes, message("result.txt", "File too large"));
    const std::string report = dir.read_file("result.txt").value_or("");
    EXPECT_LE(report.size(), limit);
    EXPECT_GT(report.size() + 100, limit) << "cut back further than an entry";
    expect_cut_report(report, entries);
    EXPECT_EQ(out.read_file("stdout.txt").value_or(""), error_lines(error_count));
  }
}

INSTANTIATE_TEST_SUITE_P(Cpus, FileSizeLimit, testing::Values(1, 8),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return "Cpus" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace satsweep::test
