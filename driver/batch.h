// The batch: every line of "input_date.txt" decided and reported in "result.txt".
//
// One line goes through three steps: it is read (read_line, which knows a line too large for
// memory), decided into an entry (decide_entry: the verdict and the seconds it took, formatted as
// the report's three lines), and the entry is committed to the report in one write that reaches
// the file before the next line is read. A report that fails stops taking entries but the lines
// are still decided, since their error lines on standard output are part of what a run shows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "formula/formula.h"

namespace satsweep {

// How a batch ended.
struct BatchOutcome {
  std::uint64_t lines = 0;          // lines decided
  bool report_failed = false;       // a write to the report failed; later entries were dropped
  std::uint64_t out_of_memory = 0;  // the line (from 1) that memory did not suffice for, or 0
};

// The lines committed so far, for a thread that shows the run's progress.
using LineCounter = std::atomic<std::uint64_t>;

// Stores `lines` in `counter`, if there is one: relaxed, since the reader only shows the number.
inline void count_lines_done(LineCounter* counter, std::uint64_t lines) {
  if (counter != nullptr) counter->store(lines, std::memory_order_relaxed);
}

// Reads lines from `input` until its end, decides each and writes its entry to `report` in one
// write, flushed. Stops at a line that cannot be read or decided for lack of memory. Writes
// nothing to standard error: the caller tells what the outcome means. With one CPU each line is
// decided after the previous entry is written; with more, lines are read and decided ahead on
// as many threads (parallel_batch.h), and the report, the error lines and the outcome are the
// same. `lines_done`, when given, follows BatchOutcome::lines as each entry is committed.
// `reads_wait` says whether a read of `input` may wait for its writer (a pipe, a FIFO, a
// terminal); where none does, lines read ahead are handed to the threads several at a time.
BatchOutcome run_batch(std::istream& input, std::ostream& report,
                       AssignmentSearch search = search_assignments, std::size_t cpus = 1,
                       LineCounter* lines_done = nullptr, bool reads_wait = true);

// Runs the whole batch in the working directory: takes the lock on the report, empties it, reads
// the input, shows its progress on standard error when that is a terminal and the run is long
// (progress_line.h), and tells there what went wrong. Returns the exit status: 1 when the
// report could not be written or is the input, or a line did not fit in memory, else 0. It uses
// every CPU the process may run on. Benchmarks swap in another `search`.
int run_batch(AssignmentSearch search = search_assignments);

// Makes the run its own, whatever it was started with: no variable of the environment reaches
// the solver library. And makes writes safe: a closed pipe or a file-size limit no longer ends
// the process (the write just fails), an ending signal waits for the entry being written, and a
// closed standard descriptor is reopened on the null device, so that neither report nor input
// can be opened on it and receive the error lines. Call it first, before any thread starts.
void prepare_standard_streams();

}  // namespace satsweep
