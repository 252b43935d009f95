/*
 * Builds gates through one hash table keyed by kind and operand pair, after folding and ordering
 * the operands so that equal gates share a key. Redirecting changes what that table answers, and
 * so affects only gates requested afterwards. The finished graph is written back as register code
 * in two passes: one marks what the result reads, the other emits it.
 */
#include "formula/learn/gate_graph.h"

#include <algorithm>
#include <utility>

namespace satsweep {

GateGraph::GateGraph(std::int32_t variables)
    : variables_(variables), gates_(static_cast<std::size_t>(variables) + 1, Gate{}) {}

Edge GateGraph::and_of(Edge x, Edge y) {
  // Edges 0 and 1 are the constants, so after the swap a constant operand is in x and y needs no
  // test of its own.
  if (x > y) std::swap(x, y);
  if (x == kFalseEdge || x == negated(y)) return kFalseEdge;
  if (x == kTrueEdge || x == y) return y;
  return made({false, x, y});
}

Edge GateGraph::xor_of(Edge x, Edge y) {
  // Two negations cancel and one moves to the output: edges 5 and 2 look up the gate (2, 4) and
  // return its edge negated.
  const bool negate = is_negated(x) != is_negated(y);
  x &= ~1U;
  y &= ~1U;
  if (x > y) std::swap(x, y);
  if (x == y) return negated_if(kFalseEdge, negate);
  if (x == kFalseEdge) return negated_if(y, negate);
  return negated_if(made({true, x, y}), negate);
}

Edge GateGraph::made(const Gate& gate) {
  // The edge offered is that of the node about to be appended; a key already present keeps its own
  // edge, which after a redirect may be another node's, even negated.
  const auto [at, added] = made_.try_emplace(key_of(gate), static_cast<Edge>(gates_.size()) << 1);
  if (added) gates_.push_back(gate);
  return at->second;
}

void GateGraph::redirect(std::uint32_t node, Edge into) { made_[key_of(gates_[node])] = into; }

Program program_of(const GateGraph& graph, Edge result, const Program& like) {
  Program program;
  program.variables = graph.variables();
  program.errors_per_evaluation = like.errors_per_evaluation;
  if (node_of(result) == 0) {
    program.constant = true;
    program.constant_result = result == kTrueEdge;
    return program;
  }
  // The gates the result reads, each given a register after the variables' in graph order,
  // which puts every gate after its operands.
  std::vector<std::uint32_t> register_of(graph.nodes(), 0);
  for (std::int32_t k = 0; k < graph.variables(); ++k) {
    register_of[node_of(GateGraph::variable(k))] = static_cast<std::uint32_t>(k);
  }
  std::vector<bool> read(graph.nodes(), false);
  read[node_of(result)] = true;
  // Operands have smaller numbers than their gate, so one downward pass reaches everything the
  // result depends on.
  for (std::uint32_t node = graph.nodes(); node-- > 0;) {
    if (!read[node] || !graph.is_gate(node)) continue;
    read[node_of(graph.gate(node).x)] = true;
    read[node_of(graph.gate(node).y)] = true;
  }
  std::uint32_t next_register = static_cast<std::uint32_t>(graph.variables());
  for (std::uint32_t node = 0; node < graph.nodes(); ++node) {
    if (!read[node] || !graph.is_gate(node)) continue;
    const Gate& gate = graph.gate(node);
    const std::uint32_t r = next_register++;
    register_of[node] = r;
    // The operation overwrites its first operand, so x is copied to a fresh register, leaving its
    // own intact for other readers.
    Instruction copy{};
    copy.a = r;
    copy.b = register_of[node_of(gate.x)];
    copy.negate_b = is_negated(gate.x) ? 1 : 0;
    copy.is_copy = 1;
    Instruction operation{};
    operation.a = r;
    operation.b = register_of[node_of(gate.y)];
    operation.negate_b = is_negated(gate.y) ? 1 : 0;
    operation.is_xor = gate.is_xor ? 1 : 0;
    program.code.push_back(copy);
    program.code.push_back(operation);
  }
  program.registers = next_register;
  program.result = register_of[node_of(result)];
  program.result_negated = is_negated(result);
  return program;
}

}  // namespace satsweep
