// The sweep cut into slices: the slices of one prefix length, searched in order, give the whole
// walk's outcome (block by block and conjunct by conjunct); the search shared among helper
// threads gives it too, whichever thread settles it.

#include "formula/sweep/shared_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "formula/compile/conjuncts.h"
#include "formula/compile/program.h"
#include "formula/learn/learning_search.h"
#include "formula/search.h"
#include "formula/sweep/slice_outcomes.h"
#include "formula/sweep/slice_walk.h"
#include "formula/sweep/sweep.h"
#include "runtime/idle_threads.h"
#include "runtime/shared_work.h"
#include "tests/support/compiled_line.h"

namespace satsweep {
namespace {

constexpr std::size_t kWords = 1;  // six lane variables, so that short lines have high ones

struct Compiled {
  Program program;
  std::vector<Conjunct> conjuncts;  // empty for the block-by-block walk
};

Compiled compile(const std::string& line, bool by_conjuncts) {
  Compiled c{test::compile_line(line), {}};
  if (by_conjuncts) {
    c.conjuncts = split_conjuncts(c.program);
    if (c.conjuncts.size() < 2) c.conjuncts.clear();
  }
  return c;
}

SearchOutcome sweep_whole(const Compiled& c, bool first_true, SweepSlice slice = {}) {
  SweepPlan plan;
  plan.words = kWords;
  plan.slice = slice;
  SweepBudget budget;
  return *sweep(c.program, c.conjuncts, first_true, plan, budget);
}

// Random 3-CNF over `letters` letters, near the threshold so that both verdicts come up, or a
// random formula of "+", "*" and "!" over them.
std::string random_line(std::mt19937_64& rng, int letters, bool cnf) {
  auto letter = [&] { return std::string(1, static_cast<char>('a' + rng() % letters)); };
  std::string line;
  const int parts = cnf ? letters * 4 : 2 * letters;
  for (int i = 0; i < parts; ++i) {
    if (cnf) {
      if (i > 0) line += "*";
      line += "(";
      for (int l = 0; l < 3; ++l) {
        if (l > 0) line += "+";
        line += rng() % 2 != 0 ? "(!" + letter() + ")" : letter();
      }
      line += ")";
    } else {
      if (i > 0) line += "+*"[rng() % 2];
      line += rng() % 3 == 0 ? "(!" + letter() + ")" : letter();
    }
  }
  return line;
}

std::uint64_t whole_through_slices(const Compiled& c, std::int32_t bits, bool& found) {
  const std::uint64_t slice_assignments = std::uint64_t{1} << (c.program.variables - bits);
  for (std::uint64_t prefix = 0; prefix < (std::uint64_t{1} << bits); ++prefix) {
    const SearchOutcome o = sweep_whole(c, true, {bits, prefix});
    if (o.found) {
      found = true;
      return prefix * slice_assignments + o.evaluations;
    }
    EXPECT_EQ(o.evaluations, slice_assignments);
  }
  found = false;
  return std::uint64_t{1} << c.program.variables;
}

TEST(SweepSlice, SlicesInOrderGiveTheWholeWalk) {
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    std::mt19937_64 rng(seed);
    const int letters = 9 + static_cast<int>(rng() % 6);
    const std::string line = random_line(rng, letters, seed % 2 == 0);
    for (const bool by_conjuncts : {false, true}) {
      const Compiled c = compile(line, by_conjuncts);
      if (c.program.constant || c.program.variables < 9) continue;
      const SearchOutcome whole = sweep_whole(c, true);
      for (std::int32_t bits = 1; bits <= std::min(c.program.variables - 6, 3); ++bits) {
        bool found = false;
        const std::uint64_t evaluations = whole_through_slices(c, bits, found);
        ASSERT_EQ(found, whole.found) << "seed " << seed << " bits " << bits << " " << line;
        ASSERT_EQ(evaluations, whole.evaluations)
            << "seed " << seed << " bits " << bits << " " << line;
      }
    }
  }
}

// After a sweep of the whole walk that ran out, given budgets that start far too small and
// double, as its turns on one thread do (some of them cut short by an idle thread), the walk in
// order of its slices settles the whole sweep's outcome.
TEST(SliceWalk, GoesOnAcrossBudgetsToTheWholeWalksOutcome) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    std::mt19937_64 rng(seed * 131);
    const int letters = 9 + static_cast<int>(rng() % 7);
    const std::string line = random_line(rng, letters, seed % 2 == 0);
    for (const bool by_conjuncts : {false, true}) {
      const Compiled c = compile(line, by_conjuncts);
      if (c.program.constant) continue;
      for (const bool first_true : {true, false}) {
        const SearchOutcome whole = sweep_whole(c, first_true);
        SweepPlan plan;
        plan.words = kWords;
        const std::int32_t bits = std::clamp(c.program.variables - plan.lane_bits(), 0, 3);
        SliceWalk walk(c.program, c.conjuncts, first_true, plan, bits);
        // As on one thread: a sweep of the whole walk first, whose budget runs out, and the
        // slices it passed taken as done.
        SweepBudget first{seed * 40};
        std::optional<SearchOutcome> walked =
            sweep(c.program, c.conjuncts, first_true, plan, first);
        if (!walked) {
          walk.pass(first.passed);
          walked = walk.settled();
        }
        // Every third turn is also cut short at its first step by a thread that waits for work.
        IdleThreads idle;
        idle.start_waiting();
        for (std::uint64_t words = 1, turn = 0; !walked; words *= 2, ++turn) {
          SweepBudget budget{words, nullptr, turn % 3 == 1 ? &idle : nullptr};
          walked = walk.run(budget);
        }
        ASSERT_EQ(walked->found, whole.found) << "seed " << seed << " " << line;
        if (first_true || !whole.found) {
          ASSERT_EQ(walked->evaluations, whole.evaluations) << "seed " << seed << " " << line;
        }
      }
    }
  }
}

// Threads that help with `work` until the test ends.
class Helpers {
 public:
  Helpers(SharedWork& work, int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, &work] {
        while (!done_) {
          if (!work.help()) std::this_thread::yield();
        }
      });
    }
  }
  ~Helpers() {
    done_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::vector<std::thread> threads_;
};

TEST(SharedSearch, GivesTheSweepsOutcomeWithAndWithoutHelpers) {
  for (const int helpers : {0, 3}) {
    SharedWork work;
    const Helpers running(work, helpers);
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
      std::mt19937_64 rng(seed * 31);
      const int letters = 12 + static_cast<int>(rng() % 5);
      const std::string line = random_line(rng, letters, seed % 2 == 0);
      for (const bool by_conjuncts : {false, true}) {
        const Compiled c = compile(line, by_conjuncts);
        SweepPlan plan;
        plan.words = kWords;
        if (!worth_sharing(c.program, plan)) continue;
        for (const bool first_true : {true, false}) {
          const SearchOutcome whole = sweep_whole(c, first_true);
          const SearchOutcome shared =
              shared_search(c.program, c.conjuncts, first_true, plan, work,
                            seed % 3 == 0 ? std::chrono::nanoseconds(0) : std::chrono::seconds(10));
          ASSERT_EQ(shared.found, whole.found) << "seed " << seed << " " << line;
          if (first_true) {
            ASSERT_EQ(shared.evaluations, whole.evaluations) << "seed " << seed << " " << line;
          }
        }
      }
    }
  }
}

// The rest of a walk shared from where a walk on one thread left off: the slices before the
// first that may hold a true assignment passed, and the learning search gone on from a run
// that already had a turn (or none, with no time left), give the whole walk's outcome.
TEST(SharedSearch, GoesOnFromWhereAWalkOnOneThreadLeftOff) {
  SharedWork work;
  const Helpers running(work, 2);
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    std::mt19937_64 rng(seed * 17);
    const std::string line = random_line(rng, 12 + static_cast<int>(rng() % 4), seed % 2 == 0);
    const Compiled c = compile(line, seed % 3 != 0);
    SweepPlan plan;
    plan.words = kWords;
    if (!worth_sharing(c.program, plan)) continue;
    for (const bool first_true : {true, false}) {
      std::size_t first_slice = 0;  // the slices before it hold no true assignment
      while (first_slice + 1 < 64 && !sweep_whole(c, true, {6, first_slice}).found) ++first_slice;
      first_slice = std::min<std::size_t>(first_slice, seed % 64);
      std::atomic<bool> cancel{false};
      LearningRun learning(c.program, first_true, &cancel);
      learning.run_until(std::chrono::steady_clock::now() + std::chrono::microseconds(20));
      const SharedStart start{first_slice, &learning, &cancel};
      const SearchOutcome shared = shared_search(
          c.program, c.conjuncts, first_true, plan, work,
          seed % 4 == 0 ? std::chrono::nanoseconds(0) : std::chrono::seconds(10), start);
      const SearchOutcome whole = sweep_whole(c, first_true);
      ASSERT_EQ(shared.found, whole.found) << "seed " << seed << " " << line;
      if (first_true) {
        ASSERT_EQ(shared.evaluations, whole.evaluations) << "seed " << seed << " " << line;
      }
    }
  }
}

// Threads that wait for work, as the batch's idle workers do, and take what is offered.
class WaitingHelpers {
 public:
  WaitingHelpers(SharedWork& work, int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, &work] {
        while (!done_) {
          {
            const SharedWork::Idle idle(&work);
            while (!done_ && !work.has_tasks()) std::this_thread::yield();
          }
          work.help();
        }
      });
    }
  }
  ~WaitingHelpers() {
    done_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::vector<std::thread> threads_;
};

// A line that takes turns hands the rest over once a thread waits for work, at once or after
// turns of its own: the same outcome as on one thread.
TEST(SharedSearch, ALineTakingTurnsHandsItsRestToAThreadThatWaits) {
  SharedWork work;
  const WaitingHelpers waiting(work, 2);
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    std::mt19937_64 rng(seed * 41);
    const std::string line = random_line(rng, 13 + static_cast<int>(rng() % 4), seed % 2 == 0);
    SearchOptions options;
    options.words = kWords;
    options.budget = 1;
    options.learning_time = std::chrono::microseconds(20);
    options.solo_learning = std::chrono::microseconds(std::array{0, 30, 200}[seed % 3]);
    for (const bool first_true : {true, false}) {
      Program alone = test::compile_line(line);
      const SearchOutcome on_one_thread = search_program(alone, first_true, options);
      install_shared_work(&work);
      Program shared = test::compile_line(line);
      const SearchOutcome handed_over = search_program(shared, first_true, options);
      install_shared_work(nullptr);
      ASSERT_EQ(handed_over.found, on_one_thread.found) << "seed " << seed << " " << line;
      if (first_true) {
        ASSERT_EQ(handed_over.evaluations, on_one_thread.evaluations)
            << "seed " << seed << " " << line;
      }
    }
  }
}

// Slices arrive in any order. Four slices of 16 assignments over 6 variables: slice 0 true only
// at its end, slice 1 true at its start, slice 2 empty.
TEST(SliceOutcomes, SettleOnTheFirstTrueSliceWhateverTheOrder) {
  const SearchOutcome at_end{true, 16};
  const SearchOutcome at_start{true, 1};
  const SearchOutcome none{false, 16};
  {
    // Slice 1 true while slice 0 still runs: nothing is settled until slice 0 is known.
    SliceOutcomes walk(4, 16, 6, true);
    EXPECT_FALSE(walk.record(1, at_start).has_value());
    EXPECT_FALSE(walk.record(2, none).has_value());
    const std::optional<SearchOutcome> settled = walk.record(0, at_end);
    ASSERT_TRUE(settled.has_value());
    EXPECT_TRUE(settled->found);
    EXPECT_EQ(settled->evaluations, 16U);
  }
  {
    // Slice 0 empty after slice 1 was found: slice 1's assignment, counted from the walk's first.
    SliceOutcomes walk(4, 16, 6, true);
    EXPECT_FALSE(walk.record(1, at_start).has_value());
    const std::optional<SearchOutcome> settled = walk.record(0, none);
    ASSERT_TRUE(settled.has_value());
    EXPECT_EQ(settled->evaluations, 17U);
  }
  {
    // Every slice empty, the last first: all 64 assignments.
    SliceOutcomes walk(4, 16, 6, true);
    for (const std::size_t slice : {3U, 1U, 2U}) EXPECT_FALSE(walk.record(slice, none));
    const std::optional<SearchOutcome> settled = walk.record(0, none);
    ASSERT_TRUE(settled.has_value());
    EXPECT_FALSE(settled->found);
    EXPECT_EQ(settled->evaluations, 64U);
  }
  {
    // The first two slices passed before the rest was shared: slice 2's first assignment.
    SliceOutcomes walk(4, 16, 6, true);
    walk.pass(2);
    const std::optional<SearchOutcome> settled = walk.record(2, at_start);
    ASSERT_TRUE(settled.has_value());
    EXPECT_EQ(settled->evaluations, 33U);
  }
  {
    // Without the first true assignment, any slice found true settles the walk at once.
    SliceOutcomes walk(4, 16, 6, false);
    const std::optional<SearchOutcome> settled = walk.record(2, at_start);
    ASSERT_TRUE(settled.has_value());
    EXPECT_TRUE(settled->found);
  }
}

}  // namespace
}  // namespace satsweep
