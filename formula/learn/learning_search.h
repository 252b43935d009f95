// A program decided by clause learning over a Tseitin encoding of it (learning_search.cpp), for
// what the sweep cannot prune.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "formula/compile/program.h"
#include "formula/outcome.h"
#include "runtime/idle_threads.h"

namespace satsweep {

// The learning search of one program, run in pieces: each call goes on from where the last one
// stopped, with all the solver has learnt, until the outcome is settled. The program must outlive
// it. When `cancel` is given and becomes true, a call stops soon and returns nothing.
class LearningRun {
 public:
  LearningRun(const Program& program, bool first_true, const std::atomic<bool>* cancel = nullptr);
  ~LearningRun();
  LearningRun(const LearningRun&) = delete;
  LearningRun& operator=(const LearningRun&) = delete;

  // The outcome (the same as learning_search's), or nothing when `deadline` came first or, with
  // `until_idle` given, some thread became idle first.
  std::optional<SearchOutcome> run_until(std::chrono::steady_clock::time_point deadline,
                                         const IdleThreads* until_idle = nullptr);

  // Whether the clauses learnt so far are long for the encoding's variables (the limits say
  // how long): the mark of dense random clauses, on which clause learning makes little headway.
  bool learns_long_clauses() const;
  // Whether they are short for them: the mark of lines that clause learning decides (miters of
  // two implementations, counts), where parities teach it clauses several times as long.
  bool learns_short_clauses() const;
  // Whether enough of them are known (the limits say how many) and they are not short: the mark
  // of lines that clause learning does not decide, such as parity miters.
  bool learns_clauses_longer_than_short() const;
  // Whether they are shorter still, at any point of the search: the mark of lines that clause
  // learning decides, which parity miters' clauses never reach.
  bool learns_deciding_clauses() const;

 private:
  class State;
  const Program& program_;
  bool first_true_;
  const std::atomic<bool>* cancel_;
  std::unique_ptr<State> state_;  // made at the first call, dropped once settled
  std::optional<SearchOutcome> outcome_;
};

// Decides a program (not too_large) by clause learning. `found` is exact. With `first_true`,
// evaluations is exact too: 1 + the index of the first true assignment in search order, or
// 2^variables (saturated) when none is true, from at most variables + 1 solver calls; without it
// it is 1 + the index of some true assignment. The variables are never renumbered. When `cancel`
// is given and becomes true, the search stops soon and its outcome means nothing.
SearchOutcome learning_search(const Program& program, bool first_true,
                              const std::atomic<bool>* cancel = nullptr);

// The learning search given `limit` of time: its outcome, or nothing when the time ran out first
// (or `cancel`, when given, became true).
std::optional<SearchOutcome> learning_search_for(const Program& program, bool first_true,
                                                 std::chrono::nanoseconds limit,
                                                 const std::atomic<bool>* cancel = nullptr);

}  // namespace satsweep
