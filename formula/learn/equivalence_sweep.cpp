#include "formula/learn/equivalence_sweep.h"

#include <algorithm>
#include <array>
#include <optional>

#include "formula/learn/solver.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

constexpr std::size_t kWords =
    limits::kSignatureRandomWords + limits::kSignatureCounterexampleWords;

// The same words on every run, so that which nodes are merged never depends on the run.
std::uint64_t next_random(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

EquivalenceSweep::EquivalenceSweep(const Program& program, const std::atomic<bool>* cancel)
    : program_(program),
      cancel_(cancel),
      graph_(program.variables),
      signatures_(graph_, kWords),
      classes_(signatures_),
      held_(program.registers, kFalseEdge),
      // Past every node the program can make: its variables, the constant and one per instruction.
      next_miter_(program.variables + 2 + static_cast<int>(program.code.size())) {
  std::uint64_t state = 0;
  for (std::int32_t k = 0; k < program.variables; ++k) {
    held_[static_cast<std::size_t>(k)] = GateGraph::variable(k);
    for (std::size_t w = 0; w < limits::kSignatureRandomWords; ++w) {
      signatures_.set_input(k, w, next_random(state));
    }
  }
}

EquivalenceSweep::~EquivalenceSweep() = default;

std::size_t miter_outputs(const Program& program) {
  if (program.constant) return 0;
  using Words = std::array<std::uint64_t, limits::kMiterOutputWords>;
  std::vector<Words> held(program.registers, Words{});
  std::uint64_t state = 0;
  for (std::int32_t k = 0; k < program.variables; ++k) {
    for (std::uint64_t& word : held[static_cast<std::size_t>(k)]) word = next_random(state);
  }
  std::size_t outputs = 0;
  for (const Instruction& ins : program.code) {
    const std::uint64_t negate_b = ins.negate_b != 0 ? ~std::uint64_t{0} : 0;
    const std::uint64_t negate_a = ins.negate_a != 0 ? ~std::uint64_t{0} : 0;
    // Of an exclusive or's operands: any lane where they are equal, any where they differ, and
    // whether the first is constant.
    std::uint64_t equal = 0, differ = 0, any = 0, all = ~std::uint64_t{0};
    for (std::size_t w = 0; w < limits::kMiterOutputWords; ++w) {
      const std::uint64_t y = held[ins.b][w] ^ negate_b;
      if (ins.is_copy != 0) {
        held[ins.a][w] = y;
        continue;
      }
      const std::uint64_t x = held[ins.a][w] ^ negate_a;
      equal |= ~(x ^ y);
      differ |= x ^ y;
      any |= x;
      all &= x;
      held[ins.a][w] = ins.is_xor != 0 ? x ^ y : ins.is_or != 0 ? x | y : x & y;
    }
    const bool constant = any == 0 || all == ~std::uint64_t{0};
    if (ins.is_xor != 0 && !constant && (equal == 0 || differ == 0)) ++outputs;
  }
  return outputs;
}

bool EquivalenceSweep::pays_for(const Program& program) {
  return program.clauses.empty() && program.code.size() <= limits::kMaxSweptInstructions &&
         miter_outputs(program) >= limits::kMiterOutputs;
}

bool EquivalenceSweep::run_until(Clock::time_point deadline, const IdleThreads* until_idle) {
  deadline_ = deadline;
  until_idle_ = until_idle;
  if (solver_) solver_->set_deadline(deadline, until_idle);
  for (; next_ < program_.code.size(); ++next_) {
    const Instruction& ins = program_.code[next_];
    const Edge y = negated_if(held_[ins.b], ins.negate_b != 0);
    if (ins.is_copy != 0) {
      held_[ins.a] = y;
      continue;
    }
    const Edge x = negated_if(held_[ins.a], ins.negate_a != 0);
    const std::uint32_t before = graph_.nodes();
    const Edge made = ins.is_xor != 0  ? graph_.xor_of(x, y)
                      : ins.is_or != 0 ? graph_.or_of(x, y)
                                       : graph_.and_of(x, y);
    const bool is_new = graph_.nodes() > before;
    if (is_new) signatures_.add_nodes();
    if (!is_new && (pending_ == 0 || node_of(made) != pending_)) {
      held_[ins.a] = made;
      continue;
    }
    pending_ = 0;
    const std::optional<Edge> merged = merge_with_earlier(made);
    if (!merged) {
      pending_ = node_of(made);  // the instruction is taken again, its operands as they were
      return false;
    }
    held_[ins.a] = *merged;
  }
  return true;
}

Program EquivalenceSweep::result() const {
  const Edge result = negated_if(held_[program_.result], program_.result_negated);
  return program_of(graph_, result, program_);
}

// Whether proofs may still pay: the counterexamples have room left, and the proofs that failed
// do not outnumber those that merged by much (a line whose one equality is its result).
bool EquivalenceSweep::proving() const {
  return counterexamples_ < limits::kSignatureCounterexampleWords * 64 &&
         counterexamples_ <= merges_ + limits::kProofFailuresOverMerges;
}

// The edge that `made` (a new gate, plain or negated) stands for: an earlier gate it was proved
// equal to, or itself. Nothing when the deadline cut a proof short.
std::optional<Edge> EquivalenceSweep::merge_with_earlier(Edge made) {
  const std::uint32_t node = node_of(made);
  for (int tries = 0; tries < limits::kProofsPerGate && proving(); ++tries) {
    const std::optional<std::uint32_t> earlier = classes_.find_or_enter(node);
    if (!earlier) return made;
    // A gate that is one of its own operands on every assignment simulated (a sum of products
    // whose last product is rarely true) is almost never equal to it.
    const Gate& gate = graph_.gate(node);
    if (node_of(gate.x) == *earlier || node_of(gate.y) == *earlier) return made;
    const bool flip = first_lane(signatures_.of(node)) != first_lane(signatures_.of(*earlier));
    const Edge into = negated_if(*earlier << 1, flip);
    switch (prove(node, *earlier, flip)) {
      case Proof::kEqual:
        graph_.redirect(node, into);
        merged_away_.resize(graph_.nodes(), false);
        merged_away_[node] = true;
        ++merges_;
        return negated_if(into, is_negated(made));
      case Proof::kDiffers:
        continue;  // the signatures now tell them apart: the gate may belong to another class
      case Proof::kUnknown:
        return made;
      case Proof::kStopped:
        return std::nullopt;
    }
  }
  return made;
}

// By simulation over the cut where the cones meet when that settles it, else by the solver.
EquivalenceSweep::Proof EquivalenceSweep::prove(std::uint32_t node, std::uint32_t earlier,
                                                bool flip) {
  switch (cut_.compare(graph_, node, earlier, flip, counterexample_)) {
    case CutSimulation::Verdict::kEqual:
      return Proof::kEqual;
    case CutSimulation::Verdict::kDiffers:
      refine(counterexample_);
      return Proof::kDiffers;
    case CutSimulation::Verdict::kUnknown:
      break;
  }
  return prove_equal(node << 1, negated_if(earlier << 1, flip));
}

// One call, under a miter variable m whose clauses say m -> a != b: unsatisfiable, a and b are
// equal. The miter is then set false for good, which satisfies its clauses.
EquivalenceSweep::Proof EquivalenceSweep::prove_equal(Edge a, Edge b) {
  if (!solver_) {
    solver_ = std::make_unique<Solver>(cancel_);
    solver_->set_deadline(deadline_, until_idle_);
    solver_->reserve(program_.variables);  // every variable has a value in every model
  }
  for (; in_solver_ < graph_.nodes(); ++in_solver_) add_to_solver(in_solver_);
  const int m = next_miter_;
  const int x = literal(a), y = literal(b);
  solver_->clause({-m, x, y});
  solver_->clause({-m, -x, -y});
  const int answer = solver_->solve_under({m}, limits::kProofConflicts);
  if (answer == kSatisfiable) {
    counterexample_.resize(static_cast<std::size_t>(program_.variables));
    for (std::int32_t k = 0; k < program_.variables; ++k) {
      counterexample_[static_cast<std::size_t>(k)] = solver_->value(k + 1);
    }
    refine(counterexample_);
  }
  const bool stopped = answer == 0 && solver_->stopped();
  ++next_miter_;
  solver_->clause({-m});
  if (answer == kSatisfiable) return Proof::kDiffers;
  if (stopped) return Proof::kStopped;  // asked again, under a miter of its own, by the next call
  if (answer != kUnsatisfiable) {
    return Proof::kUnknown;
  }
  solver_->clause({-x, y});
  solver_->clause({x, -y});
  return Proof::kEqual;
}

// A merged gate is no other gate's operand: its clauses would only define a variable nothing
// reads.
void EquivalenceSweep::add_to_solver(std::uint32_t node) {
  if (!graph_.is_gate(node) || merged_node(node)) return;
  const Gate& gate = graph_.gate(node);
  const int g = static_cast<int>(node), x = literal(gate.x), y = literal(gate.y);
  if (gate.is_xor) {
    solver_->clause({-g, x, y});
    solver_->clause({-g, -x, -y});
    solver_->clause({g, -x, y});
    solver_->clause({g, x, -y});
  } else {
    solver_->clause({-g, x});
    solver_->clause({-g, y});
    solver_->clause({g, -x, -y});
  }
}

// The counterexample becomes one more assignment of the signatures, and the classes are entered
// again from them.
void EquivalenceSweep::refine(const std::vector<bool>& counterexample) {
  const std::size_t w = limits::kSignatureRandomWords + counterexamples_ / 64;
  const std::uint64_t bit = std::uint64_t{1} << (counterexamples_ % 64);
  ++counterexamples_;
  for (std::int32_t k = 0; k < program_.variables; ++k) {
    std::uint64_t word = signatures_.of(node_of(GateGraph::variable(k)))[w] & ~bit;
    if (counterexample[static_cast<std::size_t>(k)]) word |= bit;
    signatures_.set_input(k, w, word);
  }
  signatures_.recompute_word(w);
  classes_.clear();
  for (std::uint32_t node = 0; node < graph_.nodes(); ++node) {
    if (!graph_.is_gate(node) || merged_node(node)) continue;
    classes_.find_or_enter(node);
  }
}

}  // namespace satsweep
