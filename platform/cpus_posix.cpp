#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/cpus.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

constexpr std::size_t kLimitedStackBytes = limits::kThreadStackBytes;

std::uint64_t soft_limit(int resource, std::uint64_t unlimited) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unlimited;
  return limit.rlim_cur;
}

}  // namespace

// The limit on the address space (ulimit -v) and that on the data segment (ulimit -d, which
// counts every private writable mapping, stacks and allocator arenas among them).
std::uint64_t memory_limit() {
  return std::min(soft_limit(RLIMIT_AS, UINT64_MAX), soft_limit(RLIMIT_DATA, UINT64_MAX));
}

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
  const std::uint64_t limit = memory_limit();
  if (limit == UINT64_MAX) return cpus;
  const std::uint64_t fit = limit / limits::kThreadShareOfLimit / kLimitedStackBytes;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(fit, 1, cpus));
}

// Each thread of its own would otherwise reserve an arena of the allocator (64 MiB of address
// space) and a stack of the stack limit (8 MiB by default), which a run on one thread leaves to
// its lines: under a limit, a line that fits on one CPU would not fit on several. Arenas of their
// own are kept for as many threads as fit in a small share of the limit: one arena for all is one
// lock that every allocation of every thread takes.
void fit_threads_to_memory_limit() {
  const std::uint64_t limit = memory_limit();
  if (limit == UINT64_MAX) return;
#ifdef M_ARENA_MAX
  const std::uint64_t own = limit / limits::kArenaShareOfLimit / limits::kArenaBytes;
  const std::uint64_t threads = threads_for(usable_cpus());
  mallopt(M_ARENA_MAX, static_cast<int>(1 + std::min(own, threads)));
#endif
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(limits::kMappedBlockBytes));
#endif
  pthread_attr_t defaults;
  if (pthread_getattr_default_np(&defaults) != 0) return;
  std::size_t stack = 0;
  if (pthread_attr_getstacksize(&defaults, &stack) == 0 && stack > kLimitedStackBytes &&
      pthread_attr_setstacksize(&defaults, kLimitedStackBytes) == 0) {
    pthread_setattr_default_np(&defaults);
  }
  pthread_attr_destroy(&defaults);
}

}  // namespace satsweep
