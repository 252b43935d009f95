// Work that a thread deciding a hard line offers to threads that have nothing to do.
//
// An offer is a count of tasks, taken by index in increasing order by the thread that made it
// and by any thread that helps. Offers are served oldest first, so helpers go where the lines
// wait that the report needs next. With no SharedWork installed (one CPU), nothing is offered and
// a search runs on its own thread alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <list>

#include "runtime/idle_threads.h"
#include "runtime/mutex.h"

namespace satsweep {

class SharedWork {
 public:
  // Runs task(i) for every i in 0..count-1, here and on helpers, and returns once every task has
  // ended. The first exception a task throws is rethrown here; no task starts after it.
  void run(std::size_t count, const std::function<void(std::size_t)>& task) EXCLUDES(mutex_);

  // Runs one task of the oldest offer that has one left; false when none has.
  bool help() EXCLUDES(mutex_);

  // Whether some offer has a task left; costs one atomic read.
  bool has_tasks() const { return has_tasks_.load(std::memory_order_acquire); }

  // While it lives, its thread waits for work of any kind and an offer would wake it: a search
  // on one thread hands the rest of its walk over once some thread waits (has_idle). A null
  // SharedWork is no one's.
  class Idle {
   public:
    explicit Idle(SharedWork* work) : work_(work) {
      if (work_ != nullptr) work_->idle_.start_waiting();
    }
    ~Idle() {
      if (work_ != nullptr) work_->idle_.stop_waiting();
    }
    Idle(const Idle&) = delete;
    Idle& operator=(const Idle&) = delete;

   private:
    SharedWork* work_;
  };

  // Whether some thread waits for work, or could be started to help; costs two atomic reads.
  bool has_idle() const { return idle_.any(); }
  // The same, for a search to watch while it runs.
  const IdleThreads& idle_threads() const { return idle_; }

  // How many more threads the owner of the helpers would start for an offer.
  void set_startable(std::size_t threads) { idle_.set_startable(threads); }

  // Called after an offer is made, outside this object's lock, so that idle threads can be
  // woken. Set it before any thread makes offers and clear it after the last one has ended.
  void on_offer(std::function<void()> wake) { wake_ = std::move(wake); }

 private:
  // An offer lives on the stack of the thread that made it; its counts and error are under the
  // SharedWork's mutex, which the functions below that touch them require.
  struct Offer {
    std::size_t count = 0;
    std::size_t next = 0;     // the next task to start
    std::size_t running = 0;  // tasks started and not ended
    const std::function<void(std::size_t)>* task = nullptr;
    std::exception_ptr error;
    CondVar ended;
  };

  // Takes the next task of `offer`; false when none is left.
  bool take(Offer& offer, std::size_t& index) REQUIRES(mutex_);
  // Runs it with the mutex let go.
  void run_task(Offer& offer, std::size_t index) REQUIRES(mutex_);
  void update_has_tasks() REQUIRES(mutex_);

  Mutex mutex_;
  std::list<Offer*> offers_ GUARDED_BY(mutex_);
  std::atomic<bool> has_tasks_{false};  // written with the mutex held, read without
  IdleThreads idle_;                    // threads inside an Idle, and those still to be started
  std::function<void()> wake_;
};

// The SharedWork that searches offer their tasks to, or null (the default) for none. Installed
// by the driver while it decides lines on several threads.
void install_shared_work(SharedWork* work);
SharedWork* installed_shared_work();

}  // namespace satsweep
