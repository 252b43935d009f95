// The nodes of a program that compute one function, found and merged (equivalence_sweep.cpp).
//
// Two spellings of one function (a ripple-carry adder and a carry-lookahead one) share no
// structure that hashing or canonical forms could meet, and clause learning over their miter
// finds each internal equality again for every output that depends on it. Taken from the
// variables up, each equality is easy to prove once those below it are merged. So the program
// is rebuilt gate by gate (gate_graph.h), each gate's value on about a thousand random
// assignments (its signature, signatures.h) computed as it is made. A gate whose signature
// equals an earlier gate's, or that one's negation, is proved equal to it: by simulation over
// the cut where their cones meet when that is small (cut_simulation.h), else by a solver call
// under assumptions within a limit of conflicts; then merged into it. A counterexample is one
// more assignment in the signatures, which tells the two apart from then on. Each merge makes
// the gates above meet theirs by hashing alone: a miter of equal sides folds to false.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formula/compile/program.h"
#include "formula/learn/cut_simulation.h"
#include "formula/learn/gate_graph.h"
#include "formula/learn/signatures.h"
#include "runtime/idle_threads.h"

namespace satsweep {

class Solver;  // solver.h, which only the sweep's own file needs

// The outputs of a miter in `program`: exclusive ors whose two operands, neither constant, are
// equal (or opposite) on limits::kMiterOutputWords words of random assignments. Each is likely
// false everywhere, and only proof says so.
std::size_t miter_outputs(const Program& program);

class EquivalenceSweep {
 public:
  using Clock = std::chrono::steady_clock;
  // `program` (no constant) must outlive the sweep.
  EquivalenceSweep(const Program& program, const std::atomic<bool>* cancel);
  // Whether the proofs pay before the learning search on `program`: it is no plain CNF, and it
  // is a miter of several outputs (limits::kMiterOutputs). A miter of one output holds one equality
  // the search needs, its result, which the search proves faster on its own; one of several outputs
  // holds equalities that the search would have to find again and again, which the proofs settle
  // one at a time.
  static bool pays_for(const Program& program);
  ~EquivalenceSweep();
  EquivalenceSweep(const EquivalenceSweep&) = delete;
  EquivalenceSweep& operator=(const EquivalenceSweep&) = delete;

  // Goes on from where the last call stopped: true once every instruction is taken, false when
  // `deadline` came first or, with `until_idle` given, some thread became idle.
  bool run_until(Clock::time_point deadline, const IdleThreads* until_idle);
  // Once run: whether any node was merged by a proof.
  bool merged() const { return merges_ > 0; }
  // Once run: the program of the merged graph, the same function of the same variables.
  Program result() const;

 private:
  enum class Proof { kEqual, kDiffers, kUnknown, kStopped };
  std::optional<Edge> merge_with_earlier(Edge made);
  std::optional<std::uint32_t> earlier_like(std::uint32_t node, bool& negate);
  Proof prove_equal(Edge a, Edge b);
  Proof prove(std::uint32_t node, std::uint32_t earlier, bool flip);
  static int literal(Edge e) {
    const int v = static_cast<int>(node_of(e));  // solver variable v is node v
    return is_negated(e) ? -v : v;
  }
  void add_to_solver(std::uint32_t node);
  void refine(const std::vector<bool>& counterexample);
  bool merged_node(std::uint32_t node) const {
    return node < merged_away_.size() && merged_away_[node];
  }
  bool proving() const;

  const Program& program_;
  const std::atomic<bool>* cancel_;
  Clock::time_point deadline_ = Clock::time_point::max();
  const IdleThreads* until_idle_ = nullptr;
  GateGraph graph_;
  Signatures signatures_;
  SignatureClasses classes_;
  std::vector<Edge> held_;          // per register, as the instructions taken leave it
  std::size_t next_ = 0;            // the instruction to take next
  std::uint32_t pending_ = 0;       // a gate made whose proof the deadline cut short, or 0
  std::unique_ptr<Solver> solver_;  // made at the first proof
  std::uint32_t in_solver_ = 0;     // nodes whose clauses the solver has
  int next_miter_;                  // the solver variable of the next proof's miter
  std::vector<bool> merged_away_;   // per node
  CutSimulation cut_;
  std::size_t counterexamples_ = 0;
  std::size_t merges_ = 0;
  std::vector<bool> counterexample_;  // scratch
};

}  // namespace satsweep
