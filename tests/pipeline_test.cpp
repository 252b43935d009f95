// The pipeline with fake steps: items committed once each and in input order whatever order
// they are decided in, within its bounds, as soon as they can be, and an early stop that keeps
// everything before it and nothing after.

#include "driver/pipeline.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cpus.h"
#include "tests/support/ending_signals.h"

namespace satsweep {
namespace {

// Items 0..count-1 with chosen weights; each decision sleeps a seeded random few microseconds so
// that items finish out of order. Every observation is checked on the thread that makes it and
// recorded under one mutex. An item heavier than the room its read is given waits to be alone,
// as a long line does; an item in `short_first` asks, once decided, to be decided again alone.
class FakeInput {
 public:
  FakeInput(std::size_t count, std::size_t slots, std::uint32_t seed)
      : slot_item_(slots), caller_(std::this_thread::get_id()) {
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < count; ++i) {
      weights.push_back(1 + random() % 10);
      pauses_us.push_back(static_cast<int>(random() % 200));
    }
  }

  PipelineSteps steps() {
    return {[this](std::size_t slot, ReadRoom& room) { return read(slot, room); },
            [this](std::size_t slot, const std::atomic<bool>&) { decide(slot); },
            [this](std::size_t slot) { return commit(slot); },
            [this] { end_commits(); },
            nullptr,
            [this](std::size_t slot) { return decide_again_alone(slot); }};
  }

  std::vector<std::size_t> weights;
  std::vector<int> pauses_us;
  std::size_t stop_after = SIZE_MAX;  // commit returns false for this item
  std::size_t throw_in_decide = SIZE_MAX;
  std::set<std::size_t> short_first;

  std::mutex mutex;
  std::vector<std::size_t> committed;
  std::size_t ended = 0;  // items committed when the last row was ended
  std::size_t reads = 0;
  std::size_t max_items_in_flight = 0;
  std::size_t max_weight_in_flight = 0;  // seen when a decision starts
  std::size_t decided_again = 0;
  std::vector<std::string> faults;

 private:
  std::optional<std::size_t> read(std::size_t slot, ReadRoom& room) {
    std::size_t item = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (reads == weights.size()) return std::nullopt;
      item = reads;
    }
    if (weights[item] > room.weight()) {
      if (!room.wait_alone()) return std::nullopt;
      const std::lock_guard<std::mutex> lock(mutex);
      if (committed.size() != item)
        faults.push_back("item " + std::to_string(item) + " grew beside others");
    }
    const std::lock_guard<std::mutex> lock(mutex);
    slot_item_[slot] = reads++;
    const std::size_t in_flight = reads - committed.size();
    max_items_in_flight = std::max(max_items_in_flight, in_flight);
    return weights[slot_item_[slot]];
  }

  bool decide_again_alone(std::size_t slot) {
    const std::lock_guard<std::mutex> lock(mutex);
    const std::size_t item = slot_item_[slot];
    return short_first.count(item) != 0 && again_.insert(item).second;
  }

  void decide(std::size_t slot) {
    std::size_t item = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      item = slot_item_[slot];
      ++deciding_now_;
      if (again_.count(item) != 0) {
        ++decided_again;
        if (deciding_now_ != 1) faults.push_back("item " + std::to_string(item) + " not alone");
        if (std::this_thread::get_id() != caller_)
          faults.push_back("item " + std::to_string(item) + " decided again on a worker");
      }
      last_started_ = std::max(last_started_, item);
      // Items enter in order, so every item up to the last one started is in flight.
      std::size_t weight = 0;
      for (std::size_t i = committed.size(); i <= last_started_; ++i) weight += weights[i];
      if (committed.size() < last_started_) {
        max_weight_in_flight = std::max(max_weight_in_flight, weight);
      }
    }
    if (item == throw_in_decide) throw std::runtime_error("decision failed");
    std::this_thread::sleep_for(std::chrono::microseconds(pauses_us[item]));
    const std::lock_guard<std::mutex> lock(mutex);
    --deciding_now_;
  }

  bool commit(std::size_t slot) {
    const std::lock_guard<std::mutex> lock(mutex);
    const std::size_t item = slot_item_[slot];
    if (item != committed.size())
      faults.push_back("item " + std::to_string(item) + " out of order");
    committed.push_back(item);
    return item != stop_after;
  }

  void end_commits() {
    const std::lock_guard<std::mutex> lock(mutex);
    ended = committed.size();
  }

  std::vector<std::size_t> slot_item_;
  std::size_t last_started_ = 0;
  std::thread::id caller_;
  std::size_t deciding_now_ = 0;
  std::set<std::size_t> again_;  // items asked to be decided again
};

std::vector<std::size_t> first_items(std::size_t count) {
  std::vector<std::size_t> items(count);
  for (std::size_t i = 0; i < count; ++i) items[i] = i;
  return items;
}

// Reads that may wait publish each item before the next read; reads that never wait publish
// several at once. Either way, and whatever the items' weights:
TEST(Pipeline, CommitsEveryItemOnceInInputOrderWithinItsBounds) {
  for (const auto& [workers, reads_wait] : {std::pair<std::size_t, bool>{0, true},
                                            {1, true},
                                            {2, true},
                                            {3, true},
                                            {8, true},
                                            {1, false},
                                            {3, false},
                                            {8, false}}) {
    SCOPED_TRACE("workers " + std::to_string(workers) + " reads wait " +
                 std::to_string(reads_wait));
    const PipelineLimits limits{workers, 6, 25, reads_wait};
    FakeInput input(300, limits.max_items, static_cast<std::uint32_t>(workers));
    run_pipeline(limits, input.steps());
    EXPECT_EQ(input.committed, first_items(300));
    EXPECT_EQ(input.ended, 300U) << "the last row was never ended";
    EXPECT_TRUE(input.faults.empty()) << input.faults.front();
    EXPECT_LE(input.max_items_in_flight, limits.max_items);
    EXPECT_LE(input.max_weight_in_flight, limits.max_weight);
  }
}

// Several items in flight above the window would show as a weight above it.
TEST(Pipeline, AdmitsAnItemHeavierThanTheWindowOnlyAlone) {
  for (const bool reads_wait : {true, false}) {
    const PipelineLimits limits{4, 8, 20, reads_wait};
    FakeInput input(100, limits.max_items, 7);
    input.weights[30] = 1000;
    input.weights[31] = 1000;
    input.weights[60] = 21;
    run_pipeline(limits, input.steps());
    EXPECT_EQ(input.committed, first_items(100)) << "reads wait " << reads_wait;
    EXPECT_LE(input.max_weight_in_flight, limits.max_weight) << "reads wait " << reads_wait;
  }
}

// An item that asks to be decided again alone is, on the calling thread with no other decision
// beside it, before it is committed; the others go on around it.
TEST(Pipeline, DecidesAnItemAgainAloneBeforeItsCommit) {
  for (const std::size_t workers : {0, 1, 3, 8}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    const PipelineLimits limits{workers, 8, 40, false};
    FakeInput input(200, limits.max_items, 11);
    input.short_first = {0, 17, 18, 90, 199};
    run_pipeline(limits, input.steps());
    EXPECT_EQ(input.committed, first_items(200));
    EXPECT_TRUE(input.faults.empty()) << input.faults.front();
    // Run serially, every decision is alone already: none is asked for again.
    EXPECT_EQ(input.decided_again, workers == 0 ? 0U : 5U);
  }
}

TEST(Pipeline, EmptyInputCommitsNothing) {
  for (std::size_t workers : {0, 4}) {
    FakeInput input(0, 4, 1);
    run_pipeline({workers, 4, 10}, input.steps());
    EXPECT_TRUE(input.committed.empty());
    EXPECT_EQ(input.reads, 0U);
  }
}

// A commit that fails at item k: items 0..k committed, none after, and reading stops within the
// look-ahead.
TEST(Pipeline, StopsAtTheFirstFailedCommit) {
  for (const auto& [workers, reads_wait] :
       {std::pair<std::size_t, bool>{0, true}, {1, true}, {4, true}, {4, false}}) {
    SCOPED_TRACE("workers " + std::to_string(workers) + " reads wait " +
                 std::to_string(reads_wait));
    const PipelineLimits limits{workers, 5, 1000, reads_wait};
    FakeInput input(200, limits.max_items, 3);
    input.stop_after = 40;
    run_pipeline(limits, input.steps());
    EXPECT_EQ(input.committed, first_items(41));
    EXPECT_EQ(input.ended, 41U) << "the row of the failed commit was never ended";
    EXPECT_LE(input.reads, 41 + limits.max_items);
  }
}

TEST(Pipeline, RethrowsAFailedDecisionAfterEveryWorkerEnded) {
  FakeInput input(200, 4, 5);
  input.throw_in_decide = 30;
  EXPECT_THROW(run_pipeline({3, 4, 1000}, input.steps()), std::runtime_error);
  EXPECT_LT(input.committed.size(), 31U);
  EXPECT_TRUE(input.faults.empty());
}

// Item 1's decision waits until item 0 is committed and its row ended: neither may wait for more
// items.
TEST(Pipeline, CommitsAnItemAsSoonAsItAndEveryEarlierOneAreDecided) {
  std::mutex mutex;
  std::condition_variable changed;
  bool first_held = false;
  bool first_committed = false;
  bool waited_in_vain = false;
  std::size_t reads = 0;
  std::vector<std::size_t> item_of(4);
  const PipelineSteps steps{[&](std::size_t slot, ReadRoom&) -> std::optional<std::size_t> {
                              if (reads == 2) return std::nullopt;
                              item_of[slot] = reads++;
                              return 1;
                            },
                            [&](std::size_t slot, const std::atomic<bool>&) {
                              if (item_of[slot] != 1) return;
                              std::unique_lock<std::mutex> lock(mutex);
                              waited_in_vain = !changed.wait_for(lock, std::chrono::seconds(20),
                                                                 [&] { return first_committed; });
                            },
                            [&](std::size_t slot) {
                              const std::lock_guard<std::mutex> lock(mutex);
                              if (item_of[slot] == 0) first_held = true;
                              return true;
                            },
                            [&] {
                              const std::lock_guard<std::mutex> lock(mutex);
                              first_committed = first_held;
                              changed.notify_all();
                            },
                            nullptr,
                            nullptr};
  run_pipeline({2, 4, 10}, steps);
  EXPECT_TRUE(first_committed);
  EXPECT_FALSE(waited_in_vain);
}

// Where a read may wait for its writer (a pipe), the items read before it are published first,
// and decided by some thread meanwhile: each read after the first waits until the item before it
// is committed, which it never would if that item waited for the read. With one worker, the
// reader is the only thread that can decide the item.
TEST(Pipeline, PublishesTheItemsReadBeforeAReadThatMayWait) {
  constexpr std::size_t kItems = 4;
  for (const std::size_t workers : {1, 2, 3}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t committed = 0;
    bool waited_in_vain = false;
    std::size_t reads = 0;
    std::vector<std::size_t> item_of(8);
    const PipelineSteps steps{
        [&](std::size_t slot, ReadRoom&) -> std::optional<std::size_t> {
          std::unique_lock<std::mutex> lock(mutex);
          if (reads == kItems) return std::nullopt;
          if (reads > 0 && !changed.wait_for(lock, std::chrono::seconds(20),
                                             [&] { return committed == reads; })) {
            waited_in_vain = true;
          }
          item_of[slot] = reads++;
          return 1;
        },
        [](std::size_t, const std::atomic<bool>&) {},
        [&](std::size_t slot) {
          const std::lock_guard<std::mutex> lock(mutex);
          committed = item_of[slot] + 1;
          changed.notify_all();
          return true;
        },
        nullptr,
        nullptr,
        nullptr};
    run_pipeline({workers, 8, 10, true}, steps);
    EXPECT_EQ(committed, kItems);
    EXPECT_FALSE(waited_in_vain);
  }
}

}  // namespace
}  // namespace satsweep

namespace satsweep {
namespace {

TEST(SharedWork, RunsEveryTaskOnceWithHelpersAndAlone) {
  for (int helpers : {0, 3}) {
    SharedWork work;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int h = 0; h < helpers; ++h) {
      threads.emplace_back([&] {
        while (!done) {
          if (!work.help()) std::this_thread::yield();
        }
      });
    }
    std::vector<std::atomic<int>> runs(500);
    work.run(runs.size(), [&](std::size_t i) { ++runs[i]; });
    done = true;
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << i;
    EXPECT_FALSE(work.has_tasks());
  }
}

TEST(SharedWork, RethrowsTheFirstFailureAndStartsNoTaskAfterIt) {
  SharedWork work;
  std::atomic<std::size_t> started{0};
  EXPECT_THROW(work.run(100,
                        [&](std::size_t i) {
                          ++started;
                          if (i == 10) throw std::runtime_error("task failed");
                        }),
               std::runtime_error);
  EXPECT_EQ(started, 11U);
}

// One item offers tasks while the input is over: the idle workers take some of them.
TEST(Pipeline, IdleWorkersHelpWithOfferedTasks) {
  SharedWork work;
  std::mutex mutex;
  std::set<std::thread::id> helpers;
  std::size_t reads = 0;
  std::size_t tasks_run = 0;
  const PipelineSteps steps{[&](std::size_t, ReadRoom&) -> std::optional<std::size_t> {
                              if (reads == 1) return std::nullopt;
                              ++reads;
                              return 1;
                            },
                            [&](std::size_t, const std::atomic<bool>&) {
                              work.run(64, [&](std::size_t) {
                                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                const std::lock_guard<std::mutex> lock(mutex);
                                helpers.insert(std::this_thread::get_id());
                                ++tasks_run;
                              });
                            },
                            [&](std::size_t) { return true; },
                            nullptr,
                            nullptr,
                            nullptr};
  run_pipeline({4, 8, 10}, steps, &work);
  EXPECT_EQ(tasks_run, 64U);
  EXPECT_GT(helpers.size(), 1U);
}

// The input's only item is decided on the calling thread, and the tasks it offers still find
// helpers, started for them.
TEST(Pipeline, DecidesALoneItemOnTheCallingThreadWithHelpersForItsTasks) {
  SharedWork work;
  std::mutex mutex;
  std::set<std::thread::id> helpers;
  std::thread::id decider;
  std::size_t reads = 0;
  std::size_t tasks_run = 0;
  PipelineSteps steps{[&](std::size_t, ReadRoom&) -> std::optional<std::size_t> {
                        if (reads == 1) return std::nullopt;
                        ++reads;
                        return 1;
                      },
                      [&](std::size_t, const std::atomic<bool>&) {
                        decider = std::this_thread::get_id();
                        work.run(64, [&](std::size_t) {
                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          const std::lock_guard<std::mutex> lock(mutex);
                          helpers.insert(std::this_thread::get_id());
                          ++tasks_run;
                        });
                      },
                      [&](std::size_t) { return true; },
                      nullptr,
                      nullptr,
                      nullptr};
  steps.input_over = [&] { return reads == 1; };
  run_pipeline({4, 8, 10}, steps, &work);
  EXPECT_EQ(decider, std::this_thread::get_id());
  EXPECT_EQ(tasks_run, 64U);
  EXPECT_GT(helpers.size(), 1U);
}

// Threads that read or decide `items` items whose decisions take `pause`, with 8 workers.
std::size_t threads_taking_part(std::size_t items, std::chrono::microseconds pause) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::size_t reads = 0;
  const auto note_thread = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
  };
  const PipelineSteps steps{[&](std::size_t, ReadRoom&) -> std::optional<std::size_t> {
                              note_thread();
                              if (reads == items) return std::nullopt;
                              ++reads;
                              return 1;
                            },
                            [&](std::size_t, const std::atomic<bool>&) {
                              note_thread();
                              std::this_thread::sleep_for(pause);
                            },
                            [&](std::size_t) { return true; },
                            nullptr,
                            nullptr,
                            nullptr};
  run_pipeline({8, 64, 64}, steps);
  return threads.size();
}

// Workers start as items wait for them: slow items waiting side by side take several.
TEST(Pipeline, StartsWorkersAsItemsWait) {
  EXPECT_GT(threads_taking_part(32, std::chrono::milliseconds(2)), 2U);
}

}  // namespace
}  // namespace satsweep

namespace satsweep {
namespace {

bool blocked_here(int signal) {
  sigset_t current;
  pthread_sigmask(SIG_BLOCK, nullptr, &current);
  return sigismember(&current, signal) == 1;
}

// Signals that end the run are taken on the committing thread, whose handling of them then never
// runs beside a commit on another thread.
TEST(Pipeline, WorkersLeaveTheEndingSignalsToTheCommittingThread) {
  std::atomic<int> unblocked_in_workers{0};
  std::atomic<int> blocked_in_commits{0};
  std::atomic<int> reads{0};
  const PipelineSteps steps{[&](std::size_t, ReadRoom&) -> std::optional<std::size_t> {
                              if (reads == 20) return std::nullopt;
                              ++reads;
                              return 1;
                            },
                            [&](std::size_t, const std::atomic<bool>&) {
                              for (int s : test::ending_signals()) {
                                if (!blocked_here(s)) ++unblocked_in_workers;
                              }
                            },
                            [&](std::size_t) {
                              if (blocked_here(SIGTERM)) ++blocked_in_commits;
                              return true;
                            },
                            nullptr,
                            nullptr,
                            nullptr};
  ASSERT_FALSE(blocked_here(SIGTERM));
  run_pipeline({3, 8, 100}, steps);
  EXPECT_EQ(unblocked_in_workers, 0);
  EXPECT_EQ(blocked_in_commits, 0);
  EXPECT_FALSE(blocked_here(SIGTERM));
}

}  // namespace
}  // namespace satsweep

namespace satsweep {
namespace {

// threads_for(64) in a child process whose address space is limited to `limit` bytes (0: none).
std::size_t threads_under_limit(std::uint64_t limit) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit as{limit, limit};
    if (limit != 0 && setrlimit(RLIMIT_AS, &as) != 0) _exit(255);
    _exit(static_cast<int>(std::min<std::size_t>(threads_for(64), 254)));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? static_cast<std::size_t>(WEXITSTATUS(status)) : 255;
}

// Under a limit on the address space a run takes no more threads than their stacks of 1 MiB
// fit in a sixteenth of it, and always at least one.
TEST(ThreadsFor, TakesFewerThreadsUnderALimitOnTheAddressSpace) {
  EXPECT_EQ(threads_under_limit(0), 64U);
  EXPECT_EQ(threads_under_limit(std::uint64_t{1} << 30), 64U);
  EXPECT_EQ(threads_under_limit(std::uint64_t{64} << 20), 4U);
  EXPECT_EQ(threads_under_limit(std::uint64_t{16} << 20), 1U);
}

}  // namespace
}  // namespace satsweep
