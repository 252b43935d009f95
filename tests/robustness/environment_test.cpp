// The environment changes nothing: variables that the solver library would read (a file to trace
// its calls into, its options) leave the report, the error lines, the messages and the exit
// status as they are without them, on one CPU and on two, and open no file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_text.h"

namespace satsweep::test {
namespace {

// Lines that the sweep hands to the learning search, each writing error lines.
std::string learning_lines() {
  std::ifstream in(SATSWEEP_TEST_DATA "/parity_miters.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Shown {
  int exit_status = -1;
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string report;  // masked
  std::string input_after;
  bool trace_written = false;
};

Shown run_in_fresh_folder(std::size_t cpus) {
  const ScratchDir dir;
  dir.write_file("input_date.txt", learning_lines());
  RunOptions options;
  options.working_dir = dir.path();
  options.cpus = first_cpus(cpus);
  const RunResult run = run_satsweep(options);
  EXPECT_TRUE(run.exited) << describe(run);
  return {run.exit_status,
          run.stdout_bytes,
          run.stderr_bytes,
          mask_report_times(read_output(dir, "result.txt")).text,
          dir.read_file("input_date.txt").value_or(""),
          std::filesystem::exists(dir.path() / "t.log")};
}

struct Variable {
  const char* name;
  const char* value;
};

struct EnvironmentCase {
  const char* name;
  std::vector<Variable> variables;  // set in this order: each new one goes to the end
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class Environment : public ::testing::TestWithParam<EnvironmentCase> {};

// The child inherits this process's environment; each case sets its variables only around its
// own runs.
TEST_P(Environment, ChangesNothing) {
  const EnvironmentCase& c = GetParam();
  for (const std::size_t cpus : {1U, 2U}) {
    if (const std::string why = cpus_missing(cpus); !why.empty()) GTEST_SKIP() << why;
    const Shown plain = run_in_fresh_folder(cpus);
    for (const Variable& v : c.variables) ASSERT_EQ(::setenv(v.name, v.value, 1), 0);
    const Shown with = run_in_fresh_folder(cpus);
    for (const Variable& v : c.variables) ::unsetenv(v.name);
    SCOPED_TRACE(std::to_string(cpus) + " CPUs");
    EXPECT_EQ(with.exit_status, plain.exit_status);
    EXPECT_EQ(with.stderr_bytes, plain.stderr_bytes);
    EXPECT_TRUE(with.stdout_bytes == plain.stdout_bytes)
        << "standard output holds " << with.stdout_bytes.size() << " bytes, not "
        << plain.stdout_bytes.size();
    EXPECT_TRUE(with.report == plain.report) << "reports differ";
    EXPECT_TRUE(with.input_after == learning_lines()) << "the input was changed";
    EXPECT_FALSE(with.trace_written);
  }
}

// An option and the trace side by side in the environment: each must go, not only every other.
INSTANTIATE_TEST_SUITE_P(
    SolverLibrary, Environment,
    ::testing::Values(EnvironmentCase{"TraceToAFile", {{"CADICAL_API_TRACE", "t.log"}}},
                      EnvironmentCase{"TraceOverTheInput",
                                      {{"CADICAL_API_TRACE", "input_date.txt"}}},
                      EnvironmentCase{"TraceOverTheReport", {{"CADICAL_API_TRACE", "result.txt"}}},
                      EnvironmentCase{"TraceToNowhere", {{"CADICAL_API_TRACE", "/nonexistent/x"}}},
                      EnvironmentCase{"TraceByItsOtherName", {{"CADICALAPITRACE", "t.log"}}},
                      EnvironmentCase{"OptionThenTrace",
                                      {{"CADICAL_QUIET", "1"}, {"CADICAL_API_TRACE", "t.log"}}}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return info.param.name; });

}  // namespace
}  // namespace satsweep::test
