// How many threads this process may decide lines on.
//
// cpus_posix.cpp and cpus_windows.cpp implement it.
#pragma once

#include <cstddef>

namespace satsweep {

// The CPUs in the process's affinity mask (so that taskset, start /affinity and container CPU
// sets are honoured); 1 when the mask cannot be read.
std::size_t usable_cpus();

// At most `cpus`, and fewer under a limit on the address space (ulimit -v): every thread
// reserves address space that a run on one thread leaves to the lines (its stack, and an arena
// of the allocator of up to 64 MiB), so no more threads are taken than those reservations fit
// in a quarter of the limit. 1 means no extra thread. Windows has no such limit: all `cpus`.
std::size_t threads_for(std::size_t cpus);

}  // namespace satsweep
