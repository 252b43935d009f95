// The threads that wait for work or could still be started: what a search on one thread watches
// to hand the rest of its walk over as soon as some thread could help.
#pragma once

#include <atomic>
#include <cstddef>

namespace satsweep {

class IdleThreads {
 public:
  // Two relaxed atomic reads, cheap enough for a search to ask between any two steps.
  bool any() const {
    return waiting_.load(std::memory_order_relaxed) > 0 ||
           startable_.load(std::memory_order_relaxed) > 0;
  }
  void start_waiting() { waiting_.fetch_add(1, std::memory_order_relaxed); }
  void stop_waiting() { waiting_.fetch_sub(1, std::memory_order_relaxed); }
  void set_startable(std::size_t threads) { startable_.store(threads, std::memory_order_relaxed); }

 private:
  std::atomic<int> waiting_{0};
  std::atomic<std::size_t> startable_{0};
};

}  // namespace satsweep
