// How many threads this process may decide lines on.
//
// cpus_posix.cpp and cpus_windows.cpp implement it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace satsweep {

// The CPUs in the process's affinity mask (so that taskset, start /affinity and container CPU
// sets are honoured); 1 when the mask cannot be read.
std::size_t usable_cpus();

// At most `cpus`, and under a limit on memory (ulimit -v or -d) no more than the threads' stacks
// (as fit_threads_to_memory_limit makes them) fit in a sixteenth of it
// (limits::kThreadShareOfLimit). 1 means no extra thread. Windows has no such limit: all `cpus`.
std::size_t threads_for(std::size_t cpus);

// Bytes: the smaller of the limits on the address space and on the data segment, or the largest
// value where there is none (always on Windows).
std::uint64_t memory_limit();

// Under a limit on memory, makes the threads started from now on cost next to nothing of it: their
// stacks are small, and they get arenas of the allocator of their own only as far as those fit in
// a sixteenth of the limit (limits::kArenaShareOfLimit); the others share the first. Large
// blocks go back to the system when they are freed (limits::kMappedBlockBytes), so that what one
// line's decision left free is there for the next line's, whichever thread decides it. So a line
// that fits in memory on one CPU fits on any number (under a limit of 1 GiB or more, one that fits
// in fifteen sixteenths of it). Call it before any thread starts.
void fit_threads_to_memory_limit();

}  // namespace satsweep
