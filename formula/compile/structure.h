// The text's structure, hashed, put in canonical form and compiled (structure.cpp).
//
// Below a size limit the compiler builds the text's structure instead of instructions: an
// "and"-inverter graph in which "or" is "not (not x and not y)", so that negations sit on the
// edges and De Morgan rewrites meet. Identical "and"s of the same two operands (in either order)
// are one node; x*x and x*!x fold. compile_structure then flattens chains of "and" into sorted
// sets, recognises exclusive or in the shapes it is written in, shares what is equal and folds
// what is constant, and writes the flat program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formula/compile/program.h"
#include "runtime/limits.h"

namespace satsweep {

// A node reference: the node's number times two, plus one when it is read negated. Nodes 0 to
// variables-1 are the variables.
using NodeRef = std::uint32_t;
inline constexpr NodeRef kFalseRef = 0xFFFFFFFEU;
inline constexpr NodeRef kTrueRef = kFalseRef ^ 1U;

// Holds at most limits::kMaxStructureOperators nodes, whatever the text's length: a long text that
// repeats its subformulas (a miter of two spellings, each written out in full) has far fewer
// distinct nodes than operators. One node more overflows it, and the text is compiled as written.
class StructureBuilder {
 public:
  StructureBuilder(std::int32_t variables, std::size_t binary_operators);
  // x and y, or a constant reference when that folds. Once overflowed, any reference.
  NodeRef and_of(NodeRef x, NodeRef y);
  bool overflowed() const { return overflowed_; }
  NodeRef or_of(NodeRef x, NodeRef y) { return and_of(x ^ 1U, y ^ 1U) ^ 1U; }
  static NodeRef variable(std::uint32_t v) { return v << 1; }

  struct Node {
    NodeRef a;
    NodeRef b;
  };
  std::int32_t variables() const { return variables_; }
  const std::vector<Node>& nodes() const { return nodes_; }  // node variables + i is nodes()[i]

 private:
  std::int32_t variables_;
  bool overflowed_ = false;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> table_;  // open addressing: 1 + the index into nodes_, or 0
};

// Whether the structure of a text with this many binary operators and operands (every token that
// pushes a value) is built (the limits say why not always); it may still overflow. `even_cheap`
// builds it for texts whose plain sweep is cheap too, for the tests of the structure itself.
inline bool structure_pays(std::size_t binary_operators, std::size_t operands,
                           std::int32_t variables, bool even_cheap = false) {
  const std::uint64_t plain_words = std::uint64_t{binary_operators}
                                    << std::clamp(variables - 6, 0, 40);
  return operands <= std::max(2 * binary_operators, limits::kMaxStructureOperators) + 1 &&
         (variables >= limits::kStructureVariables ||
          binary_operators <= limits::kSmallStructureOperators) &&
         (even_cheap || plain_words >= limits::kCheapSweepWords);
}

// Writes the instructions of `root` into `program` (whose variables, error count and flags the
// compiler has set), or marks it constant.
void compile_structure(const StructureBuilder& structure, NodeRef root, Program& program);

}  // namespace satsweep
