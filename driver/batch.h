// The batch: every line of "input_date.txt" decided and reported in "result.txt".
#pragma once

namespace satsweep {

// Runs the whole batch in the working directory. Reports no error: a file that cannot be opened,
// read or written is left failed and the run goes on.
void run_batch();

// Makes writes to standard output safe: a closed pipe no longer ends the process (the write just
// fails), and a closed standard descriptor is reopened on /dev/null, so that neither report nor
// input can be opened on it and receive the error lines.
void prepare_standard_streams();

}  // namespace satsweep
