// How many CPUs this process may run on.
#pragma once

#include <cstddef>

namespace satsweep {

// The CPUs in the process's affinity mask (so that taskset and container CPU sets are honoured);
// 1 when the mask cannot be read.
std::size_t usable_cpus();

}  // namespace satsweep
