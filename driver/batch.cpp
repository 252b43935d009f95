#include "driver/batch.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "driver/files.h"
#include "driver/line_steps.h"
#include "driver/parallel_batch.h"
#include "driver/progress_line.h"
#include "platform/cpus.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/signals.h"

namespace satsweep {
namespace {

constexpr const char* kInputName = "input_date.txt";
constexpr const char* kReportName = "result.txt";

// The plain loop: each line read, decided and committed before the next is read.
BatchOutcome run_batch_in_order(std::istream& input, std::ostream& report, AssignmentSearch search,
                                LineCounter* lines_done) {
  BatchOutcome outcome;
  std::vector<std::int32_t> values;
  std::string line;
  for (;;) {
    const ReadResult read = read_line(input, line);
    if (read == ReadResult::kEnd) break;
    if (read == ReadResult::kOutOfMemory || !decide_entry(search, values, line)) {
      outcome.out_of_memory = outcome.lines + 1;
      break;
    }
    ++outcome.lines;
    if (!outcome.report_failed && !commit_entry(report, line)) outcome.report_failed = true;
    count_lines_done(lines_done, outcome.lines);
  }
  return outcome;
}

}  // namespace

BatchOutcome run_batch(std::istream& input, std::ostream& report, AssignmentSearch search,
                       std::size_t cpus, LineCounter* lines_done, bool reads_wait) {
  const std::ios::iostate old_exceptions = input.exceptions();
  input.exceptions(std::ios::badbit);
  // An empty input starts no thread: that would cost more than the whole run.
  const bool parallel = cpus > 1 && input.peek() != std::istream::traits_type::eof();
  const BatchOutcome outcome =
      parallel ? run_batch_in_parallel(input, report, search, cpus, lines_done, reads_wait)
               : run_batch_in_order(input, report, search, lines_done);
  input.clear();
  input.exceptions(old_exceptions);
  return outcome;
}

int run_batch(AssignmentSearch search) {
  ReportFile report_file(kReportName, kInputName);
  InputFile input_file(kInputName);
  std::istream input(&input_file);
  std::ostream report(&report_file);
  fit_threads_to_memory_limit();
  // Started once the lock is taken: two runs in one folder never show their lines at once.
  ProgressLine progress;
  const BatchOutcome outcome = run_batch(input, report, search, threads_for(usable_cpus()),
                                         progress.counter(), input_file.reads_wait());
  progress.stop();

  int status = 0;
  if (input_file.error() != 0) tell(kInputName, std::strerror(input_file.error()));
  if (report_file.error() != 0 || report_file.is_the_input()) {
    tell(kReportName,
         report_file.is_the_input() ? "is the input file" : std::strerror(report_file.error()));
    status = 1;
  }
  if (outcome.out_of_memory != 0) {
    const std::string line = "line " + std::to_string(outcome.out_of_memory);
    tell(line.c_str(), "out of memory");
    status = 1;
  }
  return status;
}

// The solver library reads its options, and a file to trace its calls into, from variables
// named CADICAL...; a trace would be opened over any file named there (the input included) and
// aborts the run when two solvers live at once. The program reads no variable, so none reaches
// the library.
void prepare_standard_streams() {
  platform::remove_environment_variables("CADICAL");
  platform::make_failed_writes_return();
  platform::defer_ending_signals_during_entries();
  platform::prepare_standard_descriptors();
}

}  // namespace satsweep
