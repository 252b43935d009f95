// The batch: every line of "input_date.txt" decided and reported in "result.txt".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formula/formula.h"

namespace satsweep {

// The search run on every line, with the contract of search_assignments.
using LineSearch = void (*)(std::vector<std::int32_t> values, std::string text,
                            std::int32_t current, std::int32_t last, bool& flag);

// Runs the whole batch in the working directory. Reports no error: a file that cannot be opened,
// read or written is left failed and the run goes on. Benchmarks swap in another `search`.
void run_batch(LineSearch search = search_assignments);

// Makes writes to standard output safe: a closed pipe no longer ends the process (the write just
// fails), and a closed standard descriptor is reopened on /dev/null, so that neither report nor
// input can be opened on it and receive the error lines.
void prepare_standard_streams();

}  // namespace satsweep
