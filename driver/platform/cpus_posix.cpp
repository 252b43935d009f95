#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "driver/platform/cpus.h"

namespace satsweep {
namespace {

constexpr std::uint64_t kArenaBytes = std::uint64_t{64} << 20;

std::uint64_t soft_limit(int resource, std::uint64_t unlimited) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unlimited;
  return limit.rlim_cur;
}

}  // namespace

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

std::size_t threads_for(std::size_t cpus) {
  const std::uint64_t address_space = soft_limit(RLIMIT_AS, UINT64_MAX);
  if (address_space == UINT64_MAX) return cpus;
  const std::uint64_t per_thread = soft_limit(RLIMIT_STACK, std::uint64_t{8} << 20) + kArenaBytes;
  const std::uint64_t fit = address_space / 4 / per_thread;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(fit, 1, cpus));
}

}  // namespace satsweep
