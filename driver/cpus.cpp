#include "driver/cpus.h"

#include <sched.h>

#include <cerrno>

namespace satsweep {

// A mask of a fixed size fails with EINVAL on a kernel configured for more CPUs, so the size is
// doubled until the kernel accepts it.
std::size_t usable_cpus() {
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* mask = CPU_ALLOC(cpus);
    if (mask == nullptr) return 1;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, mask);
    const int got = sched_getaffinity(0, size, mask);
    const int count = got == 0 ? CPU_COUNT_S(size, mask) : 0;
    const bool too_small = got != 0 && errno == EINVAL;
    CPU_FREE(mask);
    if (!too_small) return count > 0 ? static_cast<std::size_t>(count) : 1;
  }
  return 1;
}

}  // namespace satsweep
