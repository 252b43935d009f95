// A program as a graph of two-input "and" and xor gates (gate_graph.cpp), for the proofs of
// equivalence that merge its nodes (equivalence_sweep.h).
//
// Negations sit on the edges, an "or" is "not (not x and not y)", and a gate of the same two
// operands (in either order, for a xor with their negations pulled out) is made once: a node
// merged into another redirects its gate to it, so that every gate made later over the merged
// node's operands meets the one it is equal to. Constants fold as they meet: x and false, x and
// not x, x xor x.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "formula/compile/program.h"

namespace satsweep {

// A node read plain or negated: twice the node's number, plus one when negated. Node 0 is the
// constant false, nodes 1 to variables the program's variables (variable k is node k + 1), the
// gates above, each after its operands.
using Edge = std::uint32_t;
inline constexpr Edge kFalseEdge = 0;
inline constexpr Edge kTrueEdge = 1;
inline constexpr Edge negated(Edge e) { return e ^ 1U; }
inline constexpr Edge negated_if(Edge e, bool negate) { return e ^ (negate ? 1U : 0U); }
inline constexpr std::uint32_t node_of(Edge e) { return e >> 1; }
inline constexpr bool is_negated(Edge e) { return (e & 1U) != 0; }

struct Gate {
  bool is_xor;
  Edge x, y;  // x < y, both plain for a xor
};

class GateGraph {
 public:
  explicit GateGraph(std::int32_t variables);

  std::int32_t variables() const { return variables_; }
  static Edge variable(std::int32_t k) { return static_cast<Edge>(k + 1) << 1; }
  bool is_gate(std::uint32_t node) const { return node > static_cast<std::uint32_t>(variables_); }
  std::uint32_t nodes() const { return static_cast<std::uint32_t>(gates_.size()); }
  const Gate& gate(std::uint32_t node) const { return gates_[node]; }

  // The edge of x and y (x xor y): a gate already made, a new one, or what the operands fold to.
  Edge and_of(Edge x, Edge y);
  Edge or_of(Edge x, Edge y) { return negated(and_of(negated(x), negated(y))); }
  Edge xor_of(Edge x, Edge y);

  // From now on, a gate of `node`'s operands is `into`: the two were proved equal.
  void redirect(std::uint32_t node, Edge into);

 private:
  static std::uint64_t key_of(const Gate& gate) {
    return (std::uint64_t{gate.is_xor} << 63) | (std::uint64_t{gate.x} << 32) | gate.y;
  }
  Edge made(const Gate& gate);

  std::int32_t variables_;
  std::vector<Gate> gates_;  // per node; the constant's and the variables' unused
  std::unordered_map<std::uint64_t, Edge> made_;
};

// The program that computes `result` of `graph`, over its variables, with the error lines per
// evaluation of `like`: one copy and one operation per gate that the result reads.
Program program_of(const GateGraph& graph, Edge result, const Program& like);

}  // namespace satsweep
