#include "driver/pipeline.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace satsweep {
namespace {

// Item n (counted from 0 in input order) lives in slot n % max_items from its read to its
// commit. Every field below is guarded by the mutex except `stop_`, which decisions read.
class Pipeline {
 public:
  Pipeline(const PipelineLimits& limits, const PipelineSteps& steps, SharedWork* shared)
      : limits_(limits),
        steps_(steps),
        shared_(shared),
        decided_(limits.max_items),
        weight_(limits.max_items) {}

  void run();

 private:
  void work();
  bool may_read() const;
  bool read_next(std::unique_lock<std::mutex>& lock, std::uint64_t& item);
  bool admitted(std::size_t weight) const;
  void commit_in_order();
  void run_serially();
  void fail(std::exception_ptr error);
  void stop();
  std::size_t slot_of(std::uint64_t item) const {
    return static_cast<std::size_t>(item % limits_.max_items);
  }

  const PipelineLimits limits_;
  const PipelineSteps& steps_;
  SharedWork* shared_;
  std::mutex mutex_;
  std::condition_variable may_read_;    // a worker may read the next item
  std::condition_variable may_admit_;   // the item just read may enter the window
  std::condition_variable may_commit_;  // the oldest item in flight is decided
  std::vector<char> decided_;           // per slot
  std::vector<std::size_t> weight_;     // per slot
  std::uint64_t read_ = 0;              // items read and admitted
  std::uint64_t committed_ = 0;         // items committed; the oldest in flight is this one
  std::size_t weight_in_flight_ = 0;
  bool reading_ = false;  // a worker is between its read and its admission
  bool input_over_ = false;
  std::atomic<bool> stop_{false};
  std::exception_ptr error_;
};

void Pipeline::fail(std::exception_ptr error) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!error_) error_ = error;
  stop_ = true;
  may_read_.notify_all();
  may_admit_.notify_all();
  may_commit_.notify_all();
}

// Called with the mutex held.
void Pipeline::stop() {
  stop_ = true;
  may_read_.notify_all();
  may_admit_.notify_all();
}

bool Pipeline::admitted(std::size_t weight) const {
  if (read_ == committed_) return true;  // alone, whatever its weight
  return weight_in_flight_ <= limits_.max_weight &&
         weight <= limits_.max_weight - weight_in_flight_;
}

bool Pipeline::may_read() const {
  return !input_over_ && !reading_ && read_ - committed_ < limits_.max_items;
}

// Reads the next item and waits for the window to take it; false when the input is over or the
// run stopped. Only one worker reads at a time, so items enter in input order.
bool Pipeline::read_next(std::unique_lock<std::mutex>& lock, std::uint64_t& item) {
  reading_ = true;
  item = read_;
  lock.unlock();
  const std::optional<std::size_t> weight = steps_.read(slot_of(item));
  lock.lock();
  if (!weight) {
    reading_ = false;
    input_over_ = true;
    may_read_.notify_all();
    may_commit_.notify_one();
    return false;
  }
  may_admit_.wait(lock, [&] { return stop_ || admitted(*weight); });
  reading_ = false;
  if (stop_) return false;
  weight_[slot_of(item)] = *weight;
  decided_[slot_of(item)] = 0;
  weight_in_flight_ += *weight;
  ++read_;
  may_read_.notify_one();
  return true;
}

// A worker lives until the run stops: once the input is over it may still help with the last
// lines' decisions.
void Pipeline::work() {
  try {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      may_read_.wait(lock, [&] {
        return stop_ || may_read() || (shared_ != nullptr && shared_->has_tasks());
      });
      if (stop_) return;
      std::uint64_t item = 0;
      if (!may_read()) {
        lock.unlock();
        shared_->help();
        lock.lock();
      } else if (read_next(lock, item)) {
        lock.unlock();
        steps_.decide(slot_of(item), stop_);
        lock.lock();
        decided_[slot_of(item)] = 1;
        if (item == committed_) may_commit_.notify_one();
      }
    }
  } catch (...) {
    fail(std::current_exception());
  }
}

void Pipeline::commit_in_order() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    may_commit_.wait(lock, [&] {
      return stop_ || (committed_ < read_ && decided_[slot_of(committed_)] != 0) ||
             (input_over_ && !reading_ && committed_ == read_);
    });
    if (stop_ || committed_ == read_) break;
    const std::size_t slot = slot_of(committed_);
    lock.unlock();
    const bool go_on = steps_.commit(slot);
    lock.lock();
    weight_in_flight_ -= weight_[slot];
    ++committed_;
    may_read_.notify_one();
    may_admit_.notify_one();
    if (!go_on) break;
  }
  stop();
}

void Pipeline::run_serially() {
  for (;;) {
    if (!steps_.read(0)) return;
    steps_.decide(0, stop_);
    if (!steps_.commit(0)) return;
  }
}

void Pipeline::run() {
  if (shared_ != nullptr) {
    shared_->on_offer([this] {
      { const std::lock_guard<std::mutex> lock(mutex_); }
      may_read_.notify_all();
    });
  }
  std::vector<std::thread> workers;
  try {
    for (std::size_t i = 0; i < limits_.workers; ++i) workers.emplace_back([this] { work(); });
  } catch (const std::exception&) {
    // As many workers as the system gives; none at all is the serial run.
  }
  if (workers.empty()) {
    if (shared_ != nullptr) shared_->on_offer(nullptr);
    run_serially();
    return;
  }
  try {
    commit_in_order();
  } catch (...) {
    fail(std::current_exception());
  }
  for (std::thread& worker : workers) worker.join();
  if (shared_ != nullptr) shared_->on_offer(nullptr);
  if (error_) std::rethrow_exception(error_);
}

}  // namespace

void run_pipeline(const PipelineLimits& limits, const PipelineSteps& steps, SharedWork* shared) {
  PipelineLimits checked = limits;
  if (checked.max_items == 0) checked.max_items = 1;
  Pipeline(checked, steps, shared).run();
}

}  // namespace satsweep
