// The batch on several threads: lines read ahead and decided at once, entries committed in input
// order, so that the report, standard output and every failure come out as the batch on one
// thread gives them (see batch.h).
#pragma once

#include <cstddef>
#include <iosfwd>

#include "driver/batch.h"

namespace satsweep {

// As run_batch(input, report, search, 1, lines_done), with `workers` threads deciding lines (at
// least 2 make sense; the batch on one thread is the plain loop). While it runs, a search may
// offer shares of a hard line to idle workers. `reads_wait` as for run_batch.
BatchOutcome run_batch_in_parallel(std::istream& input, std::ostream& report,
                                   AssignmentSearch search, std::size_t workers,
                                   LineCounter* lines_done = nullptr, bool reads_wait = true);

}  // namespace satsweep
