// A program as clauses: each operation's result named by a solver variable, defined in the
// directions its uses need (true, false or both), except where the operation folds into the
// clauses that use it.
//
// Most lines are "and"s of "or"s. Asserting an "and" asserts each of its operands, and an asserted
// "or" is one clause of its operands: a list of clauses stays that list, with no variable of the
// encoding's own. So an operation used once folds into its user where the two match: an "and"
// into the conjuncts a condition implies, an "or" into the clause being written (a negated "and"
// is an "or" of negated operands, and the other way round). An operation used more than once,
// and every xor, gets its own variable, defined once per direction asked for. On 7-literal random
// clauses over 26 letters that is 2,700 clauses and no variable beyond the letters, where a
// variable per operation took 25,000 clauses, 19,000 variables and 4 to 6 ms to add them.

#include "formula/learn/encode.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace satsweep {
namespace {

// A value of the program as the encoding reads it, negative when negated: 1..variables the
// program's variables, variables + 1 the constant false (a register no instruction has written
// holds false, as in the block interpreter), above that the operations' results in code order.
using Value = std::int32_t;

enum class Operation : std::uint8_t { kAnd, kOr, kXor };

struct Node {
  Operation operation;
  Value x, y;
};

constexpr std::uint8_t kImpliesResult = 1;  // the node's variable true implies its result
constexpr std::uint8_t kImpliedByResult = 2;

class Encoder {
 public:
  explicit Encoder(const Program& program);

  // The clauses asserting the result, each ended by 0.
  const std::vector<int>& clauses() const { return clauses_; }
  int largest_variable() const { return next_variable_ - 1; }

 private:
  bool is_node(Value v) const { return std::abs(v) > constant_; }
  std::size_t node_index(Value v) const {
    return static_cast<std::size_t>(std::abs(v) - constant_ - 1);
  }
  Operation seen_as(Value v, Value& x, Value& y) const;
  void expand(Value v, Operation operation, bool top, std::vector<Value>& leaves);
  void add_implication(int guard, Value v);
  int literal(Value v);
  void define(std::size_t node, std::uint8_t direction);

  Value constant_;
  int always_;  // the solver variable that is always true
  int next_variable_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> uses_;
  std::vector<int> variable_of_;  // per node, 0 until a clause names it
  std::vector<std::uint8_t> defined_;
  std::vector<std::pair<std::size_t, std::uint8_t>> wanted_;  // definitions still to write
  std::vector<int> clauses_;
  std::vector<Value> stack_, conjuncts_, disjuncts_;  // scratch
};

Encoder::Encoder(const Program& program)
    : constant_(program.variables + 1),
      always_(program.variables + 1),
      next_variable_(program.variables + 2) {
  // The policy hands over no program above limits::kMaxLearnedInstructions, so every value has a
  // name in the solver's int.
  assert(std::uint64_t{static_cast<std::uint32_t>(program.variables)} + 2 + program.code.size() <=
         static_cast<std::uint64_t>(std::numeric_limits<int>::max()));
  std::vector<Value> held(program.registers, constant_);
  for (std::int32_t v = 0; v < program.variables; ++v) held[static_cast<std::size_t>(v)] = v + 1;
  nodes_.reserve(program.code.size());
  for (const Instruction& ins : program.code) {
    const Value y = ins.negate_b != 0 ? -held[ins.b] : held[ins.b];
    if (ins.is_copy != 0) {
      held[ins.a] = y;
      continue;
    }
    const Operation operation = ins.is_xor != 0  ? Operation::kXor
                                : ins.is_or != 0 ? Operation::kOr
                                                 : Operation::kAnd;
    nodes_.push_back({operation, ins.negate_a != 0 ? -held[ins.a] : held[ins.a], y});
    held[ins.a] = constant_ + static_cast<Value>(nodes_.size());
  }
  const Value result = program.result_negated ? -held[program.result] : held[program.result];
  uses_.assign(nodes_.size(), 0);
  for (const Node& node : nodes_) {
    if (is_node(node.x)) ++uses_[node_index(node.x)];
    if (is_node(node.y)) ++uses_[node_index(node.y)];
  }
  variable_of_.assign(nodes_.size(), 0);
  defined_.assign(nodes_.size(), 0);

  clauses_.insert(clauses_.end(), {always_, 0});
  add_implication(0, result);
  while (!wanted_.empty()) {
    const auto [node, direction] = wanted_.back();
    wanted_.pop_back();
    if ((defined_[node] & direction) != 0) continue;
    defined_[node] |= direction;
    define(node, direction);
  }
}

// The operation a node's value computes with its sign taken in, and its operands: a negated
// "and" is an "or" of the negated operands, and the other way round. A xor never folds, so its
// operands are not asked for.
Operation Encoder::seen_as(Value v, Value& x, Value& y) const {
  const Node& node = nodes_[node_index(v)];
  if (node.operation == Operation::kXor) return Operation::kXor;
  if (v > 0) {
    x = node.x;
    y = node.y;
    return node.operation;
  }
  x = -node.x;
  y = -node.y;
  return node.operation == Operation::kAnd ? Operation::kOr : Operation::kAnd;
}

// The operands of `v` as a run of `operation`: `v` itself unless it computes that operation, and
// then, in order, the operands of each, folding those used nowhere else. `top` folds `v` itself,
// whatever its uses.
void Encoder::expand(Value v, Operation operation, bool top, std::vector<Value>& leaves) {
  leaves.clear();
  stack_.assign(1, v);
  while (!stack_.empty()) {
    const Value u = stack_.back();
    stack_.pop_back();
    Value x = 0, y = 0;
    const bool folds =
        is_node(u) && (top || uses_[node_index(u)] == 1) && seen_as(u, x, y) == operation;
    top = false;
    if (!folds) {
      leaves.push_back(u);
      continue;
    }
    stack_.push_back(y);
    stack_.push_back(x);
  }
}

// The clauses of guard -> v (v alone when `guard` is 0): one per conjunct of `v`, each listing
// the disjuncts of its conjunct. `v` itself always folds: it is the value being defined.
void Encoder::add_implication(int guard, Value v) {
  expand(v, Operation::kAnd, true, conjuncts_);
  const bool whole = conjuncts_.size() == 1;  // v is no "and": it folds as an "or"
  for (const Value conjunct : conjuncts_) {
    expand(conjunct, Operation::kOr, whole, disjuncts_);
    if (guard != 0) clauses_.push_back(guard);
    for (const Value disjunct : disjuncts_) clauses_.push_back(literal(disjunct));
    clauses_.push_back(0);
  }
}

// The solver literal of `v`. A node's variable gets the definition the literal's sign needs: a
// clause that holds by the variable being true needs it to imply the node's result.
int Encoder::literal(Value v) {
  if (!is_node(v)) {
    if (std::abs(v) == constant_) return v > 0 ? -always_ : always_;
    return v;
  }
  const std::size_t node = node_index(v);
  if (variable_of_[node] == 0) variable_of_[node] = next_variable_++;
  const int lit = v > 0 ? variable_of_[node] : -variable_of_[node];
  const std::uint8_t direction = lit > 0 ? kImpliesResult : kImpliedByResult;
  if ((defined_[node] & direction) == 0) wanted_.emplace_back(node, direction);
  return lit;
}

void Encoder::define(std::size_t node, std::uint8_t direction) {
  const int g = variable_of_[node];
  const Value self = constant_ + 1 + static_cast<Value>(node);
  if (nodes_[node].operation != Operation::kXor) {
    if (direction == kImpliesResult) add_implication(-g, self);
    if (direction == kImpliedByResult) add_implication(g, -self);
    return;
  }
  const Value x = nodes_[node].x, y = nodes_[node].y;
  const auto clause = [&](int guard, Value a, Value b) {
    clauses_.insert(clauses_.end(), {guard, literal(a), literal(b), 0});
  };
  if (direction == kImpliesResult) {
    clause(-g, x, y);
    clause(-g, -x, -y);
  } else {
    clause(g, -x, y);
    clause(g, x, -y);
  }
}

}  // namespace

void encode_program(const Program& program, Solver& solver) {
  const Encoder encoder(program);
  solver.reserve(encoder.largest_variable());  // grown once, not by doubling
  solver.add_clauses(encoder.clauses());
}

}  // namespace satsweep
