// A hard program's search shared with idle threads.
//
// The walk over the high variables is cut at its first kSliceBits variables into slices, one
// task each, and the learning search is one more task beside them, with the time the search on
// one thread would give it. Every slice reports its own
// outcome, counted from its first assignment. The outcome of the whole walk is settled as soon
// as the slices before some slice are all known to hold no true assignment and that slice is
// known: then it is found there, after every assignment of the slices before it (or nowhere,
// after all of them). A slice found true cancels every later slice, which can no longer come
// first; the learning search's outcome is exact on its own, so whichever settles first cancels
// everything else. Without the first true assignment, any slice found true settles it.
//
// Nothing of this can be seen from outside: the outcome is the one the sweep gives, whichever
// thread found it.

#include "formula/sweep/shared_search.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formula/learn/learning_search.h"
#include "formula/sweep/block_eval.h"
#include "formula/sweep/slice_outcomes.h"
#include "runtime/limits.h"
#include "runtime/mutex.h"
#include "runtime/shared_work.h"

namespace satsweep {
namespace {

constexpr std::int32_t kSliceBits = limits::kSliceBits;

std::int32_t high_variables(const Program& program, const SweepPlan& plan) {
  return program.variables - plan.lane_bits();
}

class SharedSearch {
 public:
  SharedSearch(const Program& program, const std::vector<Conjunct>& conjuncts, bool first_true,
               const SweepPlan& plan, std::chrono::nanoseconds learning_time,
               const SharedStart& start)
      : program_(program),
        conjuncts_(conjuncts),
        first_true_(first_true),
        plan_(plan),
        learning_time_(learning_time),
        start_(start),
        slices_(std::size_t{1} << kSliceBits),
        cancel_(slices_ + 1),
        outcomes_(slices_, saturating_power_of_two(program.variables - kSliceBits),
                  program.variables, first_true) {
    assert(high_variables(program, plan) >= kSliceBits);  // each slice fixes kSliceBits of them
    assert(start.first_slice < slices_);
    outcomes_.pass(start.first_slice);
  }

  SearchOutcome run(SharedWork& work) EXCLUDES(mutex_) {
    work.run(slices_ - start_.first_slice + 1, [this](std::size_t task) {
      try {
        if (task == 0) {
          learn();
        } else {
          sweep_slice(start_.first_slice + task - 1);
        }
      } catch (...) {
        cancel_all();
        throw;
      }
    });
    const MutexLock lock(mutex_);
    return result_;
  }

 private:
  void learn() EXCLUDES(mutex_) {
    std::atomic<bool>& cancel = cancel_[slices_];
    if (cancel.load()) return;
    const std::optional<SearchOutcome> learned =
        start_.learning != nullptr
            ? go_on_learning(cancel)
            : learning_search_for(program_, first_true_, learning_time_, &cancel);
    // Out of time, or settled by the sweep meanwhile: the slices give the outcome.
    if (!learned || cancel.load()) return;
    const MutexLock lock(mutex_);
    settle(*learned);
  }

  // The learning search handed over goes on in doubling pieces until its time is out, and stops
  // once the clauses it learns are long for its variables (dense random clauses, on which it makes
  // little headway): then the slices decide the line, and its thread sweeps them too. K7 on 8 CPUs
  // (medians of 9 taken in turn): 143 ms of CPU time against 153, for the same `Time :`.
  std::optional<SearchOutcome> go_on_learning(const std::atomic<bool>& cancel) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + learning_time_;
    for (std::chrono::nanoseconds piece = limits::kFirstTurn;; piece *= 2) {
      const Clock::time_point now = Clock::now();
      if (now >= end || cancel.load() || start_.learning->learns_long_clauses())
        return std::nullopt;
      if (auto outcome = start_.learning->run_until(std::min(end, now + piece))) return outcome;
    }
  }

  void sweep_slice(std::size_t slice) EXCLUDES(mutex_) {
    std::atomic<bool>& cancel = cancel_[slice];
    if (cancel.load()) return;
    SweepPlan plan = plan_;
    plan.slice = {kSliceBits, slice};
    plan.useful_before = UINT64_MAX;  // counted in the whole walk: not for one slice
    std::unique_ptr<SliceKit> kit = take_kit();
    plan.meter = &kit->meter;
    plan.tables = &kit->tables;
    SweepBudget budget{UINT64_MAX, &cancel};
    const std::optional<SearchOutcome> swept =
        sweep(program_, conjuncts_, first_true_, plan, budget);
    give_back(std::move(kit));
    if (swept) record(slice, *swept);
  }

  // What a slice takes over from the slices it went with before: the meter that has judged where
  // pruning pays, so that a slice does not judge it afresh, and the tables of the conjunct walk,
  // so that it does not make them again. As many kits as threads sweep at once, none shared by
  // two.
  struct SliceKit {
    FloorMeter meter;
    std::unique_ptr<WalkTables> tables;
  };

  std::unique_ptr<SliceKit> take_kit() EXCLUDES(mutex_) {
    {
      const MutexLock lock(mutex_);
      if (!idle_kits_.empty()) {
        std::unique_ptr<SliceKit> kit = std::move(idle_kits_.back());
        idle_kits_.pop_back();
        return kit;
      }
    }
    return std::make_unique<SliceKit>(
        SliceKit{FloorMeter(high_variables(program_, plan_),
                            block_cost<1>(program_.code) * plan_.words, plan_.floor_from),
                 nullptr});
  }

  void give_back(std::unique_ptr<SliceKit> kit) EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    idle_kits_.push_back(std::move(kit));
  }

  void settle(const SearchOutcome& outcome) REQUIRES(mutex_) {
    if (settled_) return;
    settled_ = true;
    result_ = outcome;
    cancel_all();
  }

  void cancel_all() {
    for (std::atomic<bool>& c : cancel_) c.store(true);
    if (start_.learning_cancel != nullptr) start_.learning_cancel->store(true);
  }

  // A slice found true cancels every later one, which can no longer hold the first.
  void record(std::size_t slice, const SearchOutcome& outcome) EXCLUDES(mutex_) {
    const MutexLock lock(mutex_);
    if (settled_) return;
    if (outcome.found) {
      for (std::size_t later = slice + 1; later < slices_; ++later) cancel_[later].store(true);
    }
    if (const std::optional<SearchOutcome> walk = outcomes_.record(slice, outcome)) settle(*walk);
  }

  const Program& program_;
  const std::vector<Conjunct>& conjuncts_;
  const bool first_true_;
  const SweepPlan plan_;
  const std::chrono::nanoseconds learning_time_;
  const SharedStart start_;
  const std::size_t slices_;
  std::vector<std::atomic<bool>> cancel_;  // per slice, then the learning search's
  Mutex mutex_;
  SliceOutcomes outcomes_ GUARDED_BY(mutex_);
  std::vector<std::unique_ptr<SliceKit>> idle_kits_ GUARDED_BY(mutex_);
  bool settled_ GUARDED_BY(mutex_) = false;
  SearchOutcome result_ GUARDED_BY(mutex_);
};

}  // namespace

SliceOutcomes::SliceOutcomes(std::size_t slices, std::uint64_t slice_assignments,
                             std::int32_t variables, bool first_true)
    : slices_(slices),
      slice_assignments_(slice_assignments),
      variables_(variables),
      first_true_(first_true),
      outcomes_(slices) {}

std::optional<SearchOutcome> SliceOutcomes::record(std::size_t slice,
                                                   const SearchOutcome& outcome) {
  outcomes_[slice] = outcome;
  if (outcome.found && !first_true_) return in_whole_walk(slice);
  while (first_unsettled_ < slices_ && outcomes_[first_unsettled_] &&
         !outcomes_[first_unsettled_]->found) {
    ++first_unsettled_;
  }
  if (first_unsettled_ == slices_) return SearchOutcome{false, saturating_power_of_two(variables_)};
  if (outcomes_[first_unsettled_]) return in_whole_walk(first_unsettled_);
  return std::nullopt;
}

// The next record() goes past them.
void SliceOutcomes::pass(std::size_t slices) {
  for (std::size_t s = 0; s < slices && s < slices_; ++s) {
    outcomes_[s] = SearchOutcome{false, slice_assignments_};
  }
}

SearchOutcome SliceOutcomes::in_whole_walk(std::size_t slice) const {
  const std::uint64_t before = saturating_multiply(slice, slice_assignments_);
  const std::uint64_t within = outcomes_[slice]->evaluations;
  return {true, before > UINT64_MAX - within ? UINT64_MAX : before + within};
}

bool worth_sharing(const Program& program, const SweepPlan& plan) {
  const std::size_t slice_bytes =
      std::size_t{program.registers} * plan.words * 3 * sizeof(std::uint64_t);
  return !program.constant && !program.too_large && plan.slice.bits == 0 &&
         high_variables(program, plan) >= kSliceBits && slice_bytes <= limits::kMostSliceBytes;
}

SearchOutcome shared_search(const Program& program, const std::vector<Conjunct>& conjuncts,
                            bool first_true, const SweepPlan& plan, SharedWork& work,
                            std::chrono::nanoseconds learning_time, const SharedStart& start) {
  return SharedSearch(program, conjuncts, first_true, plan, learning_time, start).run(work);
}

}  // namespace satsweep
