#include "formula/learn/solver.h"

#include "runtime/mutex.h"

namespace satsweep {
namespace {

// Solver construction and destruction touch a static of the library (its tracing switch), so
// threads that run searches at once must not do them at the same time.
Mutex solver_lifetime_mutex;

}  // namespace

bool CancelFlag::terminate() {
  if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) return true;
  return deadline_ != Clock::time_point::max() && Clock::now() >= deadline_;
}

void DeleteSolver::operator()(CaDiCaL::Solver* solver) const {
  const MutexLock lock(solver_lifetime_mutex);
  delete solver;
}

Solver::Solver(const std::atomic<bool>* cancel)
    : cancel_flag_(cancel, CancelFlag::Clock::time_point::max()) {
  {
    const MutexLock lock(solver_lifetime_mutex);
    solver_.reset(new CaDiCaL::Solver);
  }
  solver_->set("quiet", 1);  // over every message and report, whatever else is set
  // The lucky phases try a few plain assignments (all false, all true, in order) at the start
  // of every call, looking at the deadline only every thousand steps: tens of milliseconds
  // over a turn on dense clauses. The sweep has tried those assignments first anyway.
  solver_->set("lucky", 0);
  solver_->connect_terminator(&cancel_flag_);
  solver_->connect_learner(&learnt_);
}

}  // namespace satsweep
