// How many threads this process may decide lines on.
//
// cpus_posix.cpp and cpus_windows.cpp implement it.
#pragma once

#include <cstddef>

namespace satsweep {

// The CPUs in the process's affinity mask (so that taskset, start /affinity and container CPU
// sets are honoured); 1 when the mask cannot be read.
std::size_t usable_cpus();

// At most `cpus`, and under a limit on memory (ulimit -v or -d) no more than the threads' stacks
// (as fit_threads_to_memory_limit makes them) fit in a quarter of it. 1 means no extra thread.
// Windows has no such limit: all `cpus`.
std::size_t threads_for(std::size_t cpus);

// Under a limit on memory, makes the threads started from now on cost next to nothing of it: their
// stacks are small, and they get arenas of the allocator of their own only as far as those fit in
// a sixteenth of the limit (limits::kArenaShareOfLimit); the others share the first. So a line
// that fits in memory on one CPU fits on any number (under a limit of 1 GiB or more, one that fits
// in fifteen sixteenths of it). Call it before any thread starts.
void fit_threads_to_memory_limit();

}  // namespace satsweep
