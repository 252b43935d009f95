#include "formula/learn/solver.h"

namespace satsweep {

// Solvers are made, used and deleted on many threads at once, without a lock. The library
// writes two statics that nothing here reads: its tracing switch, on every construction (read only
// where a variable asks for a trace, and the program takes those away), and a pointer kept only to
// quiet a static analyser, on every growth of its value table, during adds and solves that no lock
// here could keep apart. A lock around construction alone, which the library's other writes make
// no safer, had the lines decided side by side queue for it: 200 lines of multiplexer trees took
// 61 ms of `Time :` on 8 CPUs against 34 ms without it (23 ms on one).

bool CancelFlag::terminate() {
  if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) return true;
  if (until_idle_ != nullptr && until_idle_->any()) return true;
  return deadline_ != Clock::time_point::max() && Clock::now() >= deadline_;
}

Solver::Solver(const std::atomic<bool>* cancel, bool false_first)
    : cancel_flag_(cancel, CancelFlag::Clock::time_point::max()) {
  solver_.reset(new CaDiCaL::Solver);
  solver_->set("quiet", 1);  // over every message and report, whatever else is set
  // The lucky phases try a few plain assignments (all false, all true, in order) at the start
  // of every call, looking at the deadline only every thousand steps: tens of milliseconds
  // over a turn on dense clauses. The sweep has tried those assignments first anyway.
  solver_->set("lucky", 0);
  // The library times its phases with the process's CPU time, which the system sums over every
  // thread of the process: on 11 CPUs, with lines decided side by side, that cost each line 4
  // times its time alone. Wall-clock time costs the same on any number of threads.
  solver_->set("realtime", 1);
  if (false_first) solver_->set("phase", 0);
  solver_->connect_terminator(&cancel_flag_);
  solver_->connect_learner(&learnt_);
}

}  // namespace satsweep
