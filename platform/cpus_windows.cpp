#include <windows.h>

#include <bit>
#include <cstdint>

#include "platform/cpus.h"

namespace satsweep {

// The mask covers the processor group the process runs in, which is all a process gets unless
// it asks for more.
std::size_t usable_cpus() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask) == 0) return 1;
  const int count = std::popcount(static_cast<std::uint64_t>(process_mask));
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

std::size_t threads_for(std::size_t cpus) { return cpus; }

std::uint64_t memory_limit() { return UINT64_MAX; }

void fit_threads_to_memory_limit() {}

}  // namespace satsweep
