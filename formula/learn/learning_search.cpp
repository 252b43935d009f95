// A compiled program searched by clause learning: CDCL over the program's clauses (encode.h).
//
// The sweep prunes where a prefix of an assignment decides the formula; a learning solver finds
// what no prefix decides (two spellings of one function, long xor chains) by learning why
// assignments fail. Program variable k is solver variable k + 1.
//
// A miter of several outputs (two spellings of one circuit compared output by output) holds
// equalities inside that the solver would learn again for every output; on such a program the
// proofs of equivalence (equivalence_sweep.h) run first, and the solver gets what they leave, or
// nothing when they fold it to a constant.
//
// The first true assignment in search order is the lexicographically smallest model (variable 0
// first, 0 before 1). It is fixed one variable at a time, from the top: a variable that is 0 in
// the latest model stays 0; one that is 1 is tried at 0 under an assumption, and stays 1 only if
// that is unsatisfiable. Every decided variable becomes a unit clause, so later calls start from
// what earlier ones learnt. That is at most one call per variable after the first.

#include "formula/learn/learning_search.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "formula/learn/encode.h"
#include "formula/learn/equivalence_sweep.h"
#include "formula/learn/solver.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

using Clock = std::chrono::steady_clock;

// 1 + the index of an assignment (variable 0 the most significant digit), or the largest value
// when it does not fit.
std::uint64_t evaluations_up_to(const std::vector<bool>& assignment) {
  std::uint64_t index = 0;
  for (bool bit : assignment) {
    if (index > (UINT64_MAX - 1) / 2) return UINT64_MAX;
    index = index * 2 + (bit ? 1 : 0);
  }
  return index == UINT64_MAX ? index : index + 1;
}

}  // namespace

// The search's state between calls: the proofs of equivalence while they run, then the solver
// with what it has learnt, the latest model, and how far the first true assignment has been
// fixed.
class LearningRun::State {
 public:
  State(const Program& program, bool first_true, const std::atomic<bool>* cancel)
      : program_(program),
        first_true_(first_true),
        cancel_(cancel),
        model_(static_cast<std::size_t>(program.variables)) {
    if (EquivalenceSweep::pays_for(program)) {
      sweep_ = std::make_unique<EquivalenceSweep>(program, cancel);
    } else {
      start_solver(program);
    }
  }

  // Nothing while the proofs run.
  const Solver* solver() const { return solver_.get(); }

  // A call cut short by the deadline is made again, from the same point, by the next one.
  std::optional<SearchOutcome> resume(Clock::time_point deadline, const IdleThreads* until_idle) {
    if (sweep_) {
      if (!sweep_->run_until(deadline, until_idle)) return std::nullopt;
      std::optional<Program> merged;
      if (sweep_->merged()) merged = sweep_->result();
      sweep_.reset();
      if (merged && merged->constant) return constant_outcome(*merged);
      // The solver's program outlives it: the merged one is kept beside it.
      merged_ = std::move(merged);
      start_solver(merged_ ? *merged_ : program_);
    }
    solver_->set_deadline(deadline, until_idle);
    if (!has_model_) {
      const int answer = solver_->solve(0);
      if (answer == 0) return std::nullopt;
      if (answer == kUnsatisfiable) {
        return SearchOutcome{false, saturating_power_of_two(program_.variables)};
      }
      take_model(0);
      has_model_ = true;
    }
    for (; first_true_ && fixed_ < model_.size(); ++fixed_) {
      const int variable = static_cast<int>(fixed_) + 1;
      if (model_[fixed_]) {
        const int tried = solver_->solve(-variable);
        if (tried == 0) return std::nullopt;
        if (tried == kSatisfiable) take_model(fixed_);
      }
      solver_->clause({model_[fixed_] ? variable : -variable});
    }
    return SearchOutcome{true, evaluations_up_to(model_)};
  }

 private:
  void start_solver(const Program& program) {
    // On miters compared by exclusive ors, decisions false first took 0.85 to 0.89 of the time
    // on CMP and 0.94 to 0.95 on ADDER (three seeds, one CPU). Taken everywhere they took 0.90
    // on MUX but 1.07 on DISTRIB, two miters written as "and"s, which keep the default.
    solver_ = std::make_unique<Solver>(cancel_, miter_outputs(program) > 0);
    encode_program(program, *solver_);
    // A hint, which the solver's own phases may override: a first model with more of the
    // variables 0 leaves fewer of them to try at 0.
    if (first_true_) {
      for (int v = 1; v <= program_.variables; ++v) solver_->prefer_false(v);
    }
  }

  void take_model(std::size_t from) {
    for (std::size_t k = from; k < model_.size(); ++k) {
      model_[k] = solver_->value(static_cast<int>(k) + 1);
    }
  }

  const Program& program_;
  const bool first_true_;
  const std::atomic<bool>* cancel_;
  std::unique_ptr<EquivalenceSweep> sweep_;
  std::optional<Program> merged_;  // the solver's program when the proofs merged any gate
  std::unique_ptr<Solver> solver_;
  std::vector<bool> model_;
  bool has_model_ = false;
  std::size_t fixed_ = 0;  // variables before this one hold their values in the first true one
};

LearningRun::LearningRun(const Program& program, bool first_true, const std::atomic<bool>* cancel)
    : program_(program), first_true_(first_true), cancel_(cancel) {}

LearningRun::~LearningRun() = default;

bool LearningRun::learns_long_clauses() const {
  if (!state_ || state_->solver() == nullptr) return false;
  const std::optional<double> share =
      state_->solver()->learnt_length_share(limits::kLongClauseSample);
  return share && *share >= limits::kLongClauseShare;
}

bool LearningRun::learns_short_clauses() const {
  if (!state_ || state_->solver() == nullptr) return false;
  const std::optional<double> share =
      state_->solver()->learnt_length_share(limits::kShortClauseSample);
  return share && *share < limits::kShortClauseShare;
}

bool LearningRun::learns_clauses_longer_than_short() const {
  if (!state_ || state_->solver() == nullptr) return false;
  const std::optional<double> share =
      state_->solver()->learnt_length_share(limits::kNotShortClauseSample);
  return share && *share >= limits::kShortClauseShare;
}

bool LearningRun::learns_deciding_clauses() const {
  if (!state_ || state_->solver() == nullptr) return false;
  const std::optional<double> share =
      state_->solver()->learnt_length_share(limits::kShortClauseSample);
  return share && *share < limits::kDecidingClauseShare;
}

std::optional<SearchOutcome> LearningRun::run_until(std::chrono::steady_clock::time_point deadline,
                                                    const IdleThreads* until_idle) {
  if (outcome_) return outcome_;
  if (program_.constant) {
    outcome_ = constant_outcome(program_);
    return outcome_;
  }
  if (!state_) state_ = std::make_unique<State>(program_, first_true_, cancel_);
  outcome_ = state_->resume(deadline, until_idle);
  if (outcome_) state_.reset();  // the solver's memory is given back as soon as it is done
  return outcome_;
}

SearchOutcome learning_search(const Program& program, bool first_true,
                              const std::atomic<bool>* cancel) {
  LearningRun run(program, first_true, cancel);
  return run.run_until(Clock::time_point::max()).value_or(SearchOutcome{});
}

std::optional<SearchOutcome> learning_search_for(const Program& program, bool first_true,
                                                 std::chrono::nanoseconds limit,
                                                 const std::atomic<bool>* cancel) {
  LearningRun run(program, first_true, cancel);
  return run.run_until(Clock::now() + limit);
}

}  // namespace satsweep
