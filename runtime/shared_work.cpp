#include "runtime/shared_work.h"

#include <algorithm>

namespace satsweep {
namespace {

std::atomic<SharedWork*> installed{nullptr};

}  // namespace

bool SharedWork::take(Offer& offer, std::size_t& index) {
  if (offer.next >= offer.count) return false;
  index = offer.next++;
  ++offer.running;
  return true;
}

// Runs task `index` of `offer` without the lock; a failure ends the offer's remaining tasks.
void SharedWork::run_task(Offer& offer, std::size_t index) {
  update_has_tasks();
  std::exception_ptr error;
  {
    const MutexUnlock unlocked(mutex_);
    try {
      (*offer.task)(index);
    } catch (...) {
      error = std::current_exception();
    }
  }
  if (error) {
    if (!offer.error) offer.error = error;
    offer.next = offer.count;
    update_has_tasks();
  }
  if (--offer.running == 0) offer.ended.notify_all();
}

void SharedWork::update_has_tasks() {
  const bool any = std::any_of(offers_.begin(), offers_.end(),
                               [](const Offer* o) { return o->next < o->count; });
  has_tasks_.store(any, std::memory_order_release);
}

void SharedWork::run(std::size_t count, const std::function<void(std::size_t)>& task) {
  Offer offer;
  offer.count = count;
  offer.task = &task;
  const MutexLock lock(mutex_);
  const auto position = offers_.insert(offers_.end(), &offer);
  update_has_tasks();
  if (wake_) {
    const MutexUnlock unlocked(mutex_);
    wake_();
  }
  std::size_t index = 0;
  while (take(offer, index)) run_task(offer, index);
  offers_.erase(position);
  update_has_tasks();
  while (offer.running != 0) offer.ended.wait(mutex_);
  if (offer.error) std::rethrow_exception(offer.error);
}

// Idle workers call this again and again between lines: without an offer they do not take the
// lock, which every one of them would otherwise take from the others.
bool SharedWork::help() {
  if (!has_tasks()) return false;
  const MutexLock lock(mutex_);
  for (Offer* offer : offers_) {
    std::size_t index = 0;
    if (!take(*offer, index)) continue;
    run_task(*offer, index);
    return true;
  }
  return false;
}

void install_shared_work(SharedWork* work) { installed.store(work, std::memory_order_release); }

SharedWork* installed_shared_work() { return installed.load(std::memory_order_acquire); }

}  // namespace satsweep
