#include "driver/pipeline.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "platform/signals.h"
#include "runtime/limits.h"
#include "runtime/mutex.h"

namespace satsweep {
namespace {

// Threads that sleep until a condition over atomics holds. A thread that changes what a condition
// reads stores the change before it looks for sleepers, and a sleeper counts itself before it
// checks the condition (both sequentially consistent), so one of the two always sees the other:
// no wake-up is lost, and none costs a system call while nobody sleeps. A thread looks a few
// times before it sleeps: short lines come faster than a sleeper is woken (limits.h has the
// figures). The mutex guards no data: it only closes the gap between a sleeper's last look and
// its wait.
class Bed {
 public:
  // A thread that sleeps, not one that only looks, counts as idle for `shared`'s offers: every
  // worker looks between two short lines, and counting each look there too had all of them
  // write one more shared counter twice a line (20,000 short lines on 8 CPUs: 0.94 of the time
  // without it).
  template <typename Ready>
  void sleep_until(Ready ready, SharedWork* shared = nullptr) EXCLUDES(mutex_) {
    spinners_.fetch_add(1);
    for (int spin = 0; spin < limits::kSpinsBeforeSleep; ++spin) {
      if (ready()) {
        spinners_.fetch_sub(1);
        return;
      }
      std::this_thread::yield();
    }
    spinners_.fetch_sub(1);
    const SharedWork::Idle idle(shared);
    const MutexLock lock(mutex_);
    sleepers_.fetch_add(1);
    while (!ready()) changed_.wait(mutex_);
    sleepers_.fetch_sub(1);
  }

  // Whether some thread is still looking, and so needs no waking for what it looks for.
  bool has_spinner() const { return spinners_.load() > 0; }

  // Whether some thread looks or sleeps here.
  bool has_any() const { return spinners_.load() > 0 || sleepers_.load() > 0; }

  void wake_one() EXCLUDES(mutex_) {
    if (sleepers_.load() == 0) return;
    { const MutexLock lock(mutex_); }
    changed_.notify_one();
  }

  void wake_all() EXCLUDES(mutex_) {
    if (sleepers_.load() == 0) return;
    { const MutexLock lock(mutex_); }
    changed_.notify_all();
  }

 private:
  Mutex mutex_;
  CondVar changed_;
  std::atomic<int> sleepers_{0};
  std::atomic<int> spinners_{0};  // threads looking before they sleep, or about to
};

// Item n (counted from 0 in input order) lives in slot n % max_items from its read to its
// commit. Items are read in runs by whichever worker holds the reader's turn, published one by
// one where a read may wait and several at a time where none does, claimed by any worker in input
// order (light ones a few at a time), and committed by the calling thread. Only the reader writes
// `read_`, only the committer `committed_`; a slot's weight is written before the item is
// published and read after.
//
// Why atomics and not one mutex over a queue of the items in flight, with condition variables
// for the idle threads: that pipeline was built and measured beside this one (whole runs of the
// release build on 8 CPUs, alternated, medians of seven to nine). 20,000 lines of 16 bytes took
// 0.31 s against 0.030 s here; 120,000 lines that write error lines 2.6 s against 0.35 s with
// standard output on /dev/null and 3.8 s against 1.25 s into a pipe. With its idle threads looking
// a few times before they sleep, one of them at a time, it took 0.098 s, 1.15 s and 2.6 s: every
// thread still takes the one mutex several times per line, and four fifths of its system calls
// were that mutex's waits and wakes. The HARD family took 0.089 s in all three, and one CPU,
// which runs no pipeline, the same.
//
// The counters that several threads write sit on cache lines of their own; that padding is
// wanted, so the analyser's advice to reorder the members away is not taken.
class Pipeline {  // NOLINT(clang-analyzer-optin.performance.Padding)
  static constexpr std::size_t kLine = 64;
  static constexpr std::uint64_t kCommitsPerPublish = 16;

 public:
  Pipeline(const PipelineLimits& limits, const PipelineSteps& steps, SharedWork* shared)
      : limits_(limits),
        steps_(steps),
        shared_(shared),
        decided_(limits.max_items),
        deciding_(limits.workers),
        weight_(limits.max_items) {}

  void run() EXCLUDES(error_mutex_, threads_mutex_);

 private:
  class ReaderRoom;

  bool start_worker() EXCLUDES(threads_mutex_);
  void hand_out() EXCLUDES(threads_mutex_);
  std::vector<std::thread> close_starts() EXCLUDES(threads_mutex_);
  void work(std::size_t worker);
  bool claim(std::uint64_t& item, std::uint64_t& count);
  bool claim_to_decide(std::size_t worker, std::uint64_t& item, std::uint64_t& count);
  void decide(std::uint64_t item);
  void decide_claimed(std::size_t worker, std::uint64_t item, std::uint64_t count);
  bool light(std::uint64_t item) const {
    return weight_[slot_of(item)].load(std::memory_order_relaxed) <= limits::kLightLine;
  }
  bool take_reader_turn();
  void read_run(std::size_t worker);
  void publish_reads();
  bool lone_worker_leaves_items_waiting() const;
  template <typename Admitted>
  bool admit(std::size_t worker, Admitted admitted_now);
  bool admitted(std::size_t weight, std::uint64_t read, std::size_t unpublished_weight) const;
  bool is_decided(std::uint64_t item) const;
  void commit_in_order();
  void decide_alone(std::uint64_t item);
  bool no_worker_deciding() const;
  void publish_commits(std::uint64_t committed, std::size_t& freed);
  void end_commits() {
    if (steps_.end_commits) steps_.end_commits();
  }
  bool read_first();
  void run_serially(bool first_read);
  void fail(std::exception_ptr error) EXCLUDES(error_mutex_);
  void stop();

  bool may_claim() const { return !alone_.load() && claimed_.load() < read_.load(); }
  bool may_read() const {
    return !reading_.load() && !input_over_.load() &&
           read_.load() - committed_.load() < limits_.max_items;
  }
  bool has_tasks() const { return shared_ != nullptr && shared_->has_tasks(); }

  std::size_t slot_of(std::uint64_t item) const {
    return static_cast<std::size_t>(item % limits_.max_items);
  }

  const PipelineLimits limits_;
  const PipelineSteps& steps_;
  SharedWork* shared_;
  // A slot's flag on a cache line of its own: the workers deciding neighbouring slots, and the
  // committer looking at the oldest, would otherwise take the line from each other.
  struct alignas(kLine) Flag {
    std::atomic<bool> set{false};
  };
  std::vector<Flag> decided_;  // per slot
  // Per worker: it is deciding items it claimed. Set before it looks at alone_, which the
  // committer sets before it looks at these, so that one of the two always sees the other.
  std::vector<Flag> deciding_;
  // Per slot; atomic because a worker that looks at the items after the one it claims may read a
  // slot that the reader is filling again, when another worker claimed those items first.
  std::vector<std::atomic<std::size_t>> weight_;
  alignas(kLine) std::atomic<std::uint64_t> read_{0};     // items read, admitted and published
  alignas(kLine) std::atomic<std::uint64_t> claimed_{0};  // items taken by a worker to decide
  alignas(kLine) std::atomic<std::uint64_t> committed_{0};
  alignas(kLine) std::atomic<std::size_t> weight_in_flight_{0};
  alignas(kLine) std::atomic<bool> reading_{false};  // the reader's turn is taken
  std::atomic<bool> input_over_{false};
  std::atomic<bool> stop_{false};
  // The committer decides an item again with no other decision beside it: nothing is claimed.
  // Read at every look for work and written seldom, so on a line of its own.
  alignas(kLine) std::atomic<bool> alone_{false};
  std::atomic<std::size_t> threads_running_{0};
  // The reader's own, between two publications (only the thread with the reader's turn), written
  // at every read: on the line of alone_ they cost 8 CPUs 1.5 times the time of a file of short
  // lines.
  alignas(kLine) std::uint64_t next_ = 0;  // items read
  std::size_t unpublished_weight_ = 0;     // of the items read and not yet published
  alignas(kLine) Bed idle_;                // workers with nothing to claim, read or help with
  alignas(kLine) Bed admit_;               // the reader, waiting for room for the item it read
  // The committer, waiting for the oldest item in flight or for decisions to end.
  alignas(kLine) Bed commit_;
  Mutex error_mutex_;
  std::exception_ptr error_ GUARDED_BY(error_mutex_);
  // Workers are started as work comes, not all at once: a short file needs few of them, and
  // starting a thread costs more than many short lines.
  Mutex threads_mutex_;
  std::vector<std::thread> threads_ GUARDED_BY(threads_mutex_);
  bool starts_closed_ GUARDED_BY(threads_mutex_) = false;
  std::atomic<std::size_t> started_{0};
};

// Starts one more worker while there are fewer than the limits allow; false when none was
// started. Workers start with the signals that end a run blocked (see start of run()).
bool Pipeline::start_worker() {
  if (started_.load() >= limits_.workers) return false;
  const MutexLock lock(threads_mutex_);
  if (starts_closed_ || threads_.size() >= limits_.workers) return false;
  std::thread worker;
  platform::with_ending_signals_blocked([&] {
    try {
      worker = std::thread([this, index = threads_.size()] { work(index); });
    } catch (const std::exception&) {
      // As many workers as the system gives.
    }
  });
  const bool started = worker.joinable();
  if (started) {
    threads_.push_back(std::move(worker));  // within the room reserved at the start
    threads_running_.store(threads_.size());
  } else {
    starts_closed_ = true;
  }
  const std::size_t left = starts_closed_ ? 0 : limits_.workers - threads_.size();
  started_.store(limits_.workers - left);
  if (shared_ != nullptr) shared_->set_startable(left);
  return started;
}

// Work is waiting: a worker that looks for it takes it; else one that sleeps is woken, or, with
// nobody idle, one more is started. The reader hands out what it reads too: its next read may
// wait for the input for as long as the input likes.
void Pipeline::hand_out() {
  if (idle_.has_spinner()) return;
  if (idle_.has_any()) {
    idle_.wake_one();
  } else {
    start_worker();
  }
}

// No worker starts after this; returns those started, to be joined.
std::vector<std::thread> Pipeline::close_starts() {
  const MutexLock lock(threads_mutex_);
  starts_closed_ = true;
  if (shared_ != nullptr) shared_->set_startable(0);
  return std::move(threads_);
}

void Pipeline::fail(std::exception_ptr error) {
  {
    const MutexLock lock(error_mutex_);
    if (!error_) error_ = error;
  }
  stop();
}

void Pipeline::stop() {
  stop_.store(true);
  idle_.wake_all();
  admit_.wake_all();
  commit_.wake_all();
}

// Takes the oldest item not yet taken and, where it is light, the light items published after it,
// up to limits::kClaimRun: `count` items from `item`. A worker then does not take a line that
// another could decide beside a long one.
bool Pipeline::claim(std::uint64_t& item, std::uint64_t& count) {
  std::uint64_t next = claimed_.load();
  for (std::uint64_t read = read_.load(); next < read; read = read_.load()) {
    std::uint64_t run = 1;
    if (light(next)) {
      while (run < limits::kClaimRun && next + run < read && light(next + run)) ++run;
    }
    if (claimed_.compare_exchange_weak(next, next + run)) {
      item = next;
      count = run;
      return true;
    }
  }
  return false;
}

// As claim, for `worker` to decide the items: none is taken while the committer decides one
// alone, and one taken as that began waits for it to end.
bool Pipeline::claim_to_decide(std::size_t worker, std::uint64_t& item, std::uint64_t& count) {
  std::atomic<bool>& deciding = deciding_[worker].set;
  deciding.store(true);
  if (!alone_.load() && claim(item, count)) return true;
  deciding.store(false);
  if (alone_.load()) commit_.wake_one();
  return false;
}

void Pipeline::decide_claimed(std::size_t worker, std::uint64_t item, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) decide(item + i);
  deciding_[worker].set.store(false);
  if (alone_.load()) commit_.wake_one();
}

void Pipeline::decide(std::uint64_t item) {
  steps_.decide(slot_of(item), stop_);
  decided_[slot_of(item)].set.store(true);
  if (item == committed_.load()) commit_.wake_one();
}

bool Pipeline::take_reader_turn() {
  bool taken = false;
  return may_read() && reading_.compare_exchange_strong(taken, true);
}

// Alone, whatever its weight, or within the window, with the items before it `read` (of which
// those not yet published weigh `unpublished_weight`).
bool Pipeline::admitted(std::size_t weight, std::uint64_t read,
                        std::size_t unpublished_weight) const {
  if (read == committed_.load()) return true;
  const std::size_t in_flight = weight_in_flight_.load() + unpublished_weight;
  return in_flight <= limits_.max_weight && weight <= limits_.max_weight - in_flight;
}

// Waits, every item read before published, until `admitted_now` holds, deciding published items
// meanwhile: with a single worker nobody else would. False when the run stopped.
template <typename Admitted>
bool Pipeline::admit(std::size_t worker, Admitted admitted_now) {
  for (;;) {
    if (stop_.load()) return false;
    if (admitted_now()) return true;
    std::uint64_t item = 0;
    std::uint64_t count = 0;
    if (claim_to_decide(worker, item, count)) {
      decide_claimed(worker, item, count);
      continue;
    }
    admit_.sleep_until([&] { return stop_.load() || admitted_now() || may_claim(); });
  }
}

// The room of the item the reader is reading: the window less what is in flight before it.
class Pipeline::ReaderRoom final : public ReadRoom {
 public:
  ReaderRoom(Pipeline& pipeline, std::size_t worker) : pipeline_(pipeline), worker_(worker) {}

  std::size_t weight() const override {
    const Pipeline& p = pipeline_;
    if (p.next_ == p.committed_.load()) return SIZE_MAX;
    const std::size_t in_flight = p.weight_in_flight_.load() + p.unpublished_weight_;
    return in_flight < p.limits_.max_weight ? p.limits_.max_weight - in_flight : 0;
  }

  bool wait_alone() override {
    Pipeline& p = pipeline_;
    p.publish_reads();
    return p.admit(worker_, [&p] { return p.read_.load() == p.committed_.load(); });
  }

 private:
  Pipeline& pipeline_;
  std::size_t worker_;
};

void Pipeline::publish_reads() {
  if (next_ == read_.load()) return;
  weight_in_flight_.fetch_add(unpublished_weight_);
  unpublished_weight_ = 0;
  read_.store(next_);
  hand_out();
}

// A read may wait for its writer for as long as the writer likes; the only worker must not wait
// there while items it read wait to be decided, when no other thread can be started to take them.
bool Pipeline::lone_worker_leaves_items_waiting() const {
  return limits_.reads_wait && threads_running_.load() <= 1 && next_ > claimed_.load();
}

// Reads items while there are slots for them and fewer than a few per worker wait to be claimed,
// publishing them as they are admitted (limits::kReadsPerPublish at a time where reads never
// wait, and always before waiting for room), then hands the turn on.
void Pipeline::read_run(std::size_t worker) {
  const std::uint64_t enough_waiting = 2 * limits_.workers;
  const std::uint64_t per_publish = limits_.reads_wait ? 1 : limits::kReadsPerPublish;
  next_ = read_.load();  // only the reader writes read_
  unpublished_weight_ = 0;
  ReaderRoom room(*this, worker);
  while (!stop_.load() && next_ - committed_.load() < limits_.max_items &&
         next_ - claimed_.load() < enough_waiting && !lone_worker_leaves_items_waiting()) {
    const std::optional<std::size_t> weight = steps_.read(slot_of(next_), room);
    if (!weight) {
      publish_reads();
      input_over_.store(true);
      commit_.wake_one();
      break;
    }
    if (!admitted(*weight, next_, unpublished_weight_)) {
      publish_reads();
      const std::size_t w = *weight;
      if (!admit(worker, [&] { return admitted(w, read_.load(), 0); })) break;
    }
    weight_[slot_of(next_)].store(*weight, std::memory_order_relaxed);
    decided_[slot_of(next_)].set.store(false);
    unpublished_weight_ += *weight;
    ++next_;
    if (next_ - read_.load() >= per_publish) publish_reads();
  }
  publish_reads();
  reading_.store(false);
  idle_.wake_one();
}

// A worker lives until the run stops: once the input is over it may still help with the last
// items' decisions.
void Pipeline::work(std::size_t worker) {
  try {
    while (!stop_.load()) {
      std::uint64_t item = 0;
      std::uint64_t count = 0;
      if (claim_to_decide(worker, item, count)) {
        // While work is left (items to claim, or to read: this item may be slow) and nobody
        // looks for it, the thread that took an item wakes or starts the next, as the reader
        // does for the items it publishes: a thread still looking takes them without a wake-up.
        // Waking a sleeper for every item read cost more than the items (100,000 lines of a few
        // bytes, whole runs: 2.2 s on 15 CPUs against 0.13 s now, 0.19 s on one; 120,000 lines
        // writing error lines into a pipe, 8 CPUs, 0.60 s against 0.39 s).
        if (may_claim() || may_read()) hand_out();
        decide_claimed(worker, item, count);
      } else if (take_reader_turn()) {
        read_run(worker);
      } else if (shared_ == nullptr || !shared_->help()) {
        idle_.sleep_until([&] { return stop_.load() || may_claim() || may_read() || has_tasks(); },
                          shared_);
      }
    }
  } catch (...) {
    fail(std::current_exception());
  }
}

bool Pipeline::is_decided(std::uint64_t item) const {
  return item < read_.load() && decided_[slot_of(item)].set.load();
}

// The items committed are published (committed_, and the weight they free) every few items and
// at the end of each row, not one by one: every other thread reads that count, and its store,
// a full barrier, was the most of what the committer spent on a short line.
void Pipeline::commit_in_order() {
  std::uint64_t head = 0;  // only this thread writes committed_
  for (;;) {
    commit_.sleep_until([&] {
      return stop_.load() || is_decided(head) || (input_over_.load() && head == read_.load());
    });
    if (stop_.load() || !is_decided(head)) break;
    std::size_t freed = 0;
    bool go_on = true;
    while (go_on && is_decided(head)) {
      if (steps_.decide_again_alone && steps_.decide_again_alone(slot_of(head))) {
        decide_alone(head);
      }
      go_on = steps_.commit(slot_of(head));
      freed += weight_[slot_of(head)].load(std::memory_order_relaxed);
      ++head;
      if (head % kCommitsPerPublish == 0) publish_commits(head, freed);
    }
    publish_commits(head, freed);
    if (!go_on) {
      end_commits();
      stop();
      return;
    }
    // The room the row leaves is the reader's while the row is written.
    admit_.wake_one();
    idle_.wake_one();
    end_commits();
  }
  stop();
}

// No item is claimed from now on; once the decisions under way have ended, `item` is decided
// again here, and then the others may go on.
void Pipeline::decide_alone(std::uint64_t item) {
  alone_.store(true);
  commit_.sleep_until([&] { return stop_.load() || no_worker_deciding(); });
  if (!stop_.load()) steps_.decide(slot_of(item), stop_);
  alone_.store(false);
  idle_.wake_all();
  admit_.wake_all();
}

bool Pipeline::no_worker_deciding() const {
  for (const Flag& deciding : deciding_) {
    if (deciding.set.load()) return false;
  }
  return true;
}

void Pipeline::publish_commits(std::uint64_t committed, std::size_t& freed) {
  weight_in_flight_.fetch_sub(freed);
  freed = 0;
  committed_.store(committed);
}

// With the input_over step, reads the first item here, and decides it here too when it is the
// input's only one: a file of one line (8 CPUs) then cost what it costs on one CPU, where the
// worker it started cost 1.1 to 1.25 times as much. True when no worker is needed: the input was
// empty or its lone item is decided.
bool Pipeline::read_first() {
  if (!steps_.input_over) return false;
  reading_.store(true);
  NoReadBound room;
  const std::optional<std::size_t> weight = steps_.read(slot_of(0), room);
  const bool over = !weight || steps_.input_over();
  if (weight) {
    weight_[slot_of(0)].store(*weight, std::memory_order_relaxed);
    decided_[slot_of(0)].set.store(false);
    weight_in_flight_.fetch_add(*weight);
    read_.store(1);
  }
  if (over) {
    input_over_.store(true);
    claimed_.store(read_.load());
  }
  reading_.store(false);
  if (over && weight) decide(0);
  return over;
}

void Pipeline::run_serially(bool first_read) {
  NoReadBound room;
  for (bool read = first_read;; read = false) {
    if (!read && !steps_.read(0, room)) return;
    steps_.decide(0, stop_);
    const bool go_on = steps_.commit(0);
    end_commits();
    if (!go_on) return;
  }
}

// The signals that end a run from outside reach the calling thread only: the workers start with
// them blocked. Whatever the program does when one comes (waiting for an entry's write to end,
// say) then happens on the thread that commits, never beside it.
void Pipeline::run() {
  {
    const MutexLock lock(threads_mutex_);
    threads_.reserve(limits_.workers);
  }
  if (shared_ != nullptr) {
    shared_->set_startable(limits_.workers);
    // A line worth sharing has slices for every CPU, and a chain of starts, each worker starting
    // the next, reached the last helpers late: one 26-letter line on 8 CPUs took 1.10 times as
    // long as with every worker started at once.
    shared_->on_offer([this] {
      idle_.wake_all();
      while (start_worker()) {
      }
    });
  }
  try {
    if (!read_first() && !start_worker()) {
      close_starts();
      if (shared_ != nullptr) shared_->on_offer(nullptr);
      run_serially(read_.load() == 1);
      return;
    }
    commit_in_order();
  } catch (...) {
    fail(std::current_exception());
  }
  for (std::thread& worker : close_starts()) worker.join();
  if (shared_ != nullptr) shared_->on_offer(nullptr);
  std::exception_ptr error;
  {
    const MutexLock lock(error_mutex_);
    error = error_;
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace

void run_pipeline(const PipelineLimits& limits, const PipelineSteps& steps, SharedWork* shared) {
  PipelineLimits checked = limits;
  if (checked.max_items == 0) checked.max_items = 1;
  Pipeline(checked, steps, shared).run();
}

}  // namespace satsweep
