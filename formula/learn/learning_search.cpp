// A compiled program searched by clause learning: CDCL over a Tseitin encoding of the program.
//
// The sweep prunes where a prefix of an assignment decides the formula; a learning solver finds
// what no prefix decides (two spellings of one function, long xor chains) by learning why
// assignments fail. The program is encoded once, walking its code in order: every register holds
// the solver literal of its current value, so a copy or a negation costs no clause and an "and",
// "or" or xor gets one fresh variable and the clauses that define it, in the direction its uses
// need (true, false or both). Program variable k is solver variable k + 1.
//
// The first true assignment in search order is the lexicographically smallest model (variable 0
// first, 0 before 1). It is fixed one variable at a time, from the top: a variable that is 0 in
// the latest model stays 0; one that is 1 is tried at 0 under an assumption, and stays 1 only if
// that is unsatisfiable. Every decided variable becomes a unit clause, so later calls start from
// what earlier ones learnt. That is at most one call per variable after the first.

#include "formula/learn/learning_search.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "formula/learn/solver.h"

namespace satsweep {
namespace {

using Clock = std::chrono::steady_clock;

int negate_if(int literal, std::uint32_t negate) { return negate != 0 ? -literal : literal; }

// Which values of an operation's result some use of it needs defined: kTrue when the result may
// have to be true (its definition must follow from it), kFalse when it may have to be false. An
// operation defined in the needed directions only keeps every model of the program, with fewer
// clauses: on long lines a third less memory and half the time.
constexpr std::uint8_t kTrue = 1;
constexpr std::uint8_t kFalse = 2;

std::uint8_t flip_polarity(std::uint8_t polarity, std::uint32_t negate) {
  if (negate == 0) return polarity;
  return static_cast<std::uint8_t>(((polarity & kTrue) != 0 ? kFalse : 0) |
                                   ((polarity & kFalse) != 0 ? kTrue : 0));
}

// The polarity each instruction's result is needed in, from the last instruction back: a
// register's need belongs to the value it holds, so it is cleared where that value is written.
std::vector<std::uint8_t> needed_polarities(const Program& program) {
  std::vector<std::uint8_t> use(program.code.size());
  std::vector<std::uint8_t> need(program.registers, 0);
  need[program.result] = program.result_negated ? kFalse : kTrue;
  for (std::size_t i = program.code.size(); i-- > 0;) {
    const Instruction& ins = program.code[i];
    const std::uint8_t u = need[ins.a];
    use[i] = u;
    need[ins.a] = 0;
    if (u == 0) continue;
    if (ins.is_copy != 0) {
      need[ins.b] |= flip_polarity(u, ins.negate_b);
    } else if (ins.is_xor != 0) {
      need[ins.a] = need[ins.b] = kTrue | kFalse;
    } else {
      need[ins.a] |= flip_polarity(u, ins.negate_a);
      need[ins.b] |= flip_polarity(u, ins.negate_b);
    }
  }
  return use;
}

// The clauses that make g = x op y hold in the directions `polarity` asks for.
void define(Solver& solver, const Instruction& ins, int g, int x, int y, std::uint8_t polarity) {
  const bool when_true = (polarity & kTrue) != 0, when_false = (polarity & kFalse) != 0;
  if (ins.is_xor != 0) {
    if (when_true) solver.clause({-g, x, y});
    if (when_true) solver.clause({-g, -x, -y});
    if (when_false) solver.clause({g, -x, y});
    if (when_false) solver.clause({g, x, -y});
  } else if (ins.is_or != 0) {
    if (when_true) solver.clause({-g, x, y});
    if (when_false) solver.clause({g, -x});
    if (when_false) solver.clause({g, -y});
  } else {
    if (when_true) solver.clause({-g, x});
    if (when_true) solver.clause({-g, y});
    if (when_false) solver.clause({g, -x, -y});
  }
}

// Adds the clauses of the program and returns the literal of its result. Solver variables:
// 1..variables the program's variables, then one that is always true (the value of a register no
// instruction has written yet is false, as in the block interpreter), then one per operation
// whose result is used.
int encode(const Program& program, Solver& solver) {
  [[maybe_unused]] const std::uint64_t needed =
      std::uint64_t{static_cast<std::uint32_t>(program.variables)} + 1 + program.code.size();
  // The policy hands over no program above limits::kMaxLearnedInstructions, so every variable
  // has a name in the solver's int.
  assert(needed <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()));
  const std::vector<std::uint8_t> use = needed_polarities(program);
  int operations = 0;
  for (std::size_t i = 0; i < use.size(); ++i) {
    if (program.code[i].is_copy == 0 && use[i] != 0) ++operations;
  }
  const int always = program.variables + 1;
  solver.reserve(always + operations);  // grown once, not by doubling
  solver.clause({always});
  std::vector<int> literal(program.registers, -always);
  for (int v = 0; v < program.variables; ++v) literal[static_cast<std::size_t>(v)] = v + 1;
  int next = always + 1;
  for (std::size_t i = 0; i < program.code.size(); ++i) {
    const Instruction& ins = program.code[i];
    const int y = negate_if(literal[ins.b], ins.negate_b);
    if (ins.is_copy != 0) {
      literal[ins.a] = y;
    } else if (use[i] == 0) {
      literal[ins.a] = always;  // read by nothing that matters
    } else {
      const int g = next++;
      define(solver, ins, g, negate_if(literal[ins.a], ins.negate_a), y, use[i]);
      literal[ins.a] = g;
    }
  }
  return negate_if(literal[program.result], program.result_negated ? 1 : 0);
}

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

// The search's state between calls: the solver with what it has learnt, the latest model, and
// how far the first true assignment has been fixed.
class LearningRun::State {
 public:
  State(const Program& program, bool first_true, const std::atomic<bool>* cancel)
      : program_(program),
        first_true_(first_true),
        solver_(cancel),
        model_(static_cast<std::size_t>(program.variables)) {
    solver_.clause({encode(program, solver_)});
    // A hint, which the solver's own phases may override: a first model with more of the
    // variables 0 leaves fewer of them to try at 0.
    if (first_true) {
      for (int v = 1; v <= program.variables; ++v) solver_.prefer_false(v);
    }
  }

  // A call cut short by the deadline is made again, from the same point, by the next one.
  std::optional<SearchOutcome> resume(Clock::time_point deadline) {
    solver_.set_deadline(deadline);
    if (!has_model_) {
      const int answer = solver_.solve(0);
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
        const int tried = solver_.solve(-variable);
        if (tried == 0) return std::nullopt;
        if (tried == kSatisfiable) take_model(fixed_);
      }
      solver_.clause({model_[fixed_] ? variable : -variable});
    }
    return SearchOutcome{true, evaluations_up_to(model_)};
  }

 private:
  void take_model(std::size_t from) {
    for (std::size_t k = from; k < model_.size(); ++k) {
      model_[k] = solver_.value(static_cast<int>(k) + 1);
    }
  }

  const Program& program_;
  const bool first_true_;
  Solver solver_;
  std::vector<bool> model_;
  bool has_model_ = false;
  std::size_t fixed_ = 0;  // variables before this one hold their values in the first true one
};

LearningRun::LearningRun(const Program& program, bool first_true, const std::atomic<bool>* cancel)
    : program_(program), first_true_(first_true), cancel_(cancel) {}

LearningRun::~LearningRun() = default;

std::optional<SearchOutcome> LearningRun::run_until(
    std::chrono::steady_clock::time_point deadline) {
  if (outcome_) return outcome_;
  if (program_.constant) {
    outcome_ = constant_outcome(program_);
    return outcome_;
  }
  if (!state_) state_ = std::make_unique<State>(program_, first_true_, cancel_);
  outcome_ = state_->resume(deadline);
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
