// The clause-learning solver as the learning search uses it (solver.cpp): quiet, stopped by a
// deadline or a cancel flag, and built and destroyed one at a time across threads.
#pragma once

#include <atomic>
#include <cadical.hpp>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/idle_threads.h"

namespace satsweep {

inline constexpr int kSatisfiable = 10;
inline constexpr int kUnsatisfiable = 20;

// Stops the solver once `cancel` is set, the deadline has passed or, while it watches them, some
// of the idle threads are there.
class CancelFlag : public CaDiCaL::Terminator {
 public:
  using Clock = std::chrono::steady_clock;
  CancelFlag(const std::atomic<bool>* cancel, Clock::time_point deadline)
      : cancel_(cancel), deadline_(deadline) {}
  void set_deadline(Clock::time_point deadline, const IdleThreads* until_idle) {
    deadline_ = deadline;
    until_idle_ = until_idle;
  }
  bool terminate() override;

 private:
  const std::atomic<bool>* cancel_;
  Clock::time_point deadline_;
  const IdleThreads* until_idle_ = nullptr;
};

// Counts the clauses the solver learns and their literals; it asks for none of them.
class LearntSizes : public CaDiCaL::Learner {
 public:
  bool learning(int size) override {
    ++clauses_;
    literals_ += static_cast<std::uint64_t>(size);
    return false;
  }
  void learn(int /*lit*/) override {}
  std::uint64_t clauses() const { return clauses_; }
  std::uint64_t literals() const { return literals_; }

 private:
  std::uint64_t clauses_ = 0;
  std::uint64_t literals_ = 0;
};

// A solver that writes nothing: no messages, no reports, whatever options the environment sets
// (CADICAL_<OPTION>). The library installs no signal handlers and opens no files; the one
// exception is CADICAL_API_TRACE, a file to trace its calls into, which it opens when that
// variable is set (and aborts when two solvers live at once).
class Solver {
 public:
  // With `false_first`, every decision tries false first where no variable's own preference
  // (prefer_false) says otherwise; the library takes options only before any clause.
  explicit Solver(const std::atomic<bool>* cancel, bool false_first = false);

  // Each call stops at `deadline` or, with `until_idle` given, once some thread is idle.
  void set_deadline(CancelFlag::Clock::time_point deadline, const IdleThreads* until_idle) {
    cancel_flag_.set_deadline(deadline, until_idle);
  }
  void clause(std::initializer_list<int> literals) {
    for (int lit : literals) solver_->add(lit);
    solver_->add(0);
  }
  // Clauses one after another, each ended by 0.
  void add_clauses(const std::vector<int>& literals) {
    for (int lit : literals) solver_->add(lit);
  }
  void reserve(int variables) {
    variables_ = variables;
    solver_->reserve(variables);
  }
  // The mean length of the clauses learnt so far, as a share of the variables reserved, once at
  // least `sample` of them have been learnt.
  std::optional<double> learnt_length_share(std::uint64_t sample) const {
    if (learnt_.clauses() < sample || variables_ <= 0) return std::nullopt;
    return static_cast<double>(learnt_.literals()) /
           (static_cast<double>(variables_) * static_cast<double>(learnt_.clauses()));
  }
  void prefer_false(int variable) { solver_->phase(-variable); }
  bool value(int variable) { return solver_->val(variable) > 0; }

  // The one call into the solver's search, under `assumption` unless it is 0: kSatisfiable,
  // kUnsatisfiable, or 0 when cancelled.
  // Under every one of `assumptions`, and given at most `conflicts`: kSatisfiable,
  // kUnsatisfiable, or 0 when cancelled or out of conflicts.
  int solve_under(std::initializer_list<int> assumptions, int conflicts) {
    for (int lit : assumptions) solver_->assume(lit);
    solver_->limit("conflicts", conflicts);
    return solver_->solve();
  }
  // Whether a call now would be cancelled at once.
  bool stopped() { return cancel_flag_.terminate(); }
  int solve(int assumption) {
    if (assumption != 0) solver_->assume(assumption);
    return solver_->solve();
  }

 private:
  CancelFlag cancel_flag_;  // outlives the solver, which may call it until it is deleted
  LearntSizes learnt_;      // the same
  int variables_ = 0;
  std::unique_ptr<CaDiCaL::Solver> solver_;
};

}  // namespace satsweep
