// The batch: every line of "input_date.txt" decided and reported in "result.txt".
#pragma once

namespace satsweep {

// Runs the whole batch in the working directory. Reports no error: a file that cannot be opened,
// read or written is left failed and the run goes on.
void run_batch();

// Keeps a closed pipe on standard output from ending the process: such a write just fails.
void ignore_broken_pipe();

}  // namespace satsweep
