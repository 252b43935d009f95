// A compiled program searched by clause learning: CDCL over a Tseitin encoding of the program.
//
// The sweep prunes where a prefix of an assignment decides the formula; a learning solver finds
// what no prefix decides (two spellings of one function, long xor chains) by learning why
// assignments fail. The program is encoded once, walking its code in order: every register holds
// the solver literal of its current value, so a copy or a negation costs no clause and an "and",
// "or" or xor gets one fresh variable and its defining clauses. Program variable k is solver
// variable k + 1.
//
// The first true assignment in search order is the lexicographically smallest model (variable 0
// first, 0 before 1). It is fixed one variable at a time, from the top: a variable that is 0 in
// the latest model stays 0; one that is 1 is tried at 0 under an assumption, and stays 1 only if
// that is unsatisfiable. Every decided variable becomes a unit clause, so later calls start from
// what earlier ones learnt. That is at most one call per variable after the first.

#include <atomic>
#include <cadical.hpp>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include "formula/search.h"

namespace satsweep {
namespace {

constexpr int kSatisfiable = 10;
constexpr int kUnsatisfiable = 20;

// Solver construction and destruction touch a static of the library (its tracing switch), so
// threads that run searches at once must not do them at the same time.
std::mutex solver_lifetime_mutex;

class CancelFlag : public CaDiCaL::Terminator {
 public:
  explicit CancelFlag(const std::atomic<bool>* cancel) : cancel_(cancel) {}
  bool terminate() override { return cancel_->load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>* cancel_;
};

// A solver that writes nothing: no messages, no reports, whatever the environment asks of it.
// The library installs no signal handlers and opens no files unless told to.
class Solver {
 public:
  explicit Solver(const std::atomic<bool>* cancel) : cancel_flag_(cancel) {
    {
      const std::lock_guard<std::mutex> lock(solver_lifetime_mutex);
      solver_ = new CaDiCaL::Solver;
    }
    solver_->set("quiet", 1);
    solver_->set("report", 0);
    solver_->set("verbose", 0);
    if (cancel != nullptr) solver_->connect_terminator(&cancel_flag_);
  }
  ~Solver() {
    const std::lock_guard<std::mutex> lock(solver_lifetime_mutex);
    delete solver_;
  }
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  void reserve(int variables) { solver_->reserve(variables); }
  void clause(std::initializer_list<int> literals) {
    for (int lit : literals) solver_->add(lit);
    solver_->add(0);
  }
  bool value(int variable) { return solver_->val(variable) > 0; }

  // The one call into the solver's search, under `assumption` unless it is 0: kSatisfiable,
  // kUnsatisfiable, or 0 when cancelled.
  int solve(int assumption) {
    if (assumption != 0) solver_->assume(assumption);
    return solver_->solve();
  }

 private:
  CancelFlag cancel_flag_;
  CaDiCaL::Solver* solver_ = nullptr;
};

int negate_if(int literal, std::uint32_t negate) { return negate != 0 ? -literal : literal; }

// Adds the clauses of the program and returns the literal of its result. Solver variables:
// 1..variables the program's variables, then one that is always true (the value of a register no
// instruction has written yet is false, as in the block interpreter), then one per operation.
int encode(const Program& program, Solver& solver) {
  const std::uint64_t needed =
      std::uint64_t{static_cast<std::uint32_t>(program.variables)} + 1 + program.code.size();
  if (needed > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    throw std::bad_alloc();  // more variables than the solver can name
  }
  solver.reserve(static_cast<int>(needed));
  const int always = program.variables + 1;
  solver.clause({always});
  std::vector<int> literal(program.registers, -always);
  for (int v = 0; v < program.variables; ++v) literal[static_cast<std::size_t>(v)] = v + 1;
  int next = always + 1;
  for (const Instruction& ins : program.code) {
    const int y = negate_if(literal[ins.b], ins.negate_b);
    if (ins.is_copy != 0) {
      literal[ins.a] = y;
      continue;
    }
    const int x = negate_if(literal[ins.a], ins.negate_a);
    const int g = next++;
    if (ins.is_xor != 0) {
      solver.clause({-g, x, y});
      solver.clause({-g, -x, -y});
      solver.clause({g, -x, y});
      solver.clause({g, x, -y});
    } else if (ins.is_or != 0) {
      solver.clause({g, -x});
      solver.clause({g, -y});
      solver.clause({-g, x, y});
    } else {
      solver.clause({-g, x});
      solver.clause({-g, y});
      solver.clause({g, -x, -y});
    }
    literal[ins.a] = g;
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

SearchOutcome learning_search(const Program& program, bool first_true,
                              const std::atomic<bool>* cancel) {
  if (program.constant) {
    const bool found = program.constant_result;
    return {found, found ? 1 : saturating_power_of_two(program.variables)};
  }
  Solver solver(cancel);
  solver.clause({encode(program, solver)});
  const int answer = solver.solve(0);
  if (answer != kSatisfiable) {
    return {false, answer == kUnsatisfiable ? saturating_power_of_two(program.variables) : 0};
  }
  const auto n = static_cast<std::size_t>(program.variables);
  std::vector<bool> model(n);
  auto take_model = [&](std::size_t from) {
    for (std::size_t k = from; k < n; ++k) model[k] = solver.value(static_cast<int>(k) + 1);
  };
  take_model(0);
  if (first_true) {
    for (std::size_t k = 0; k < n; ++k) {
      const int variable = static_cast<int>(k) + 1;
      if (model[k]) {
        const int tried = solver.solve(-variable);
        if (tried == kSatisfiable) {
          take_model(k);
        } else if (tried != kUnsatisfiable) {
          return {};
        }
      }
      solver.clause({model[k] ? variable : -variable});
    }
  }
  return {true, evaluations_up_to(model)};
}

}  // namespace satsweep
