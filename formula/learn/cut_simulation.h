// Two gates compared on every value of the cut their cones meet at (cut_simulation.cpp): the
// proofs of equivalence that need no solver.
//
// Below two gates that compute one function in two ways, their cones meet at nodes they share:
// the parts already merged, and the variables. Equal on every value of those shared nodes taken
// as free inputs, the gates are equal on every assignment, whatever the shared nodes compute.
// A cut of a few inputs takes a few words of evaluation, where a solver call costs tens of
// microseconds on a graph of a thousand gates. Unequal over a cut of variables alone, the gates
// differ, and the lane where they do is a counterexample; unequal over a cut with gates in it,
// nothing follows, since those gates may never take the values that tell the two apart.
#pragma once

#include <cstdint>
#include <vector>

#include "formula/learn/gate_graph.h"

namespace satsweep {

class CutSimulation {
 public:
  enum class Verdict { kEqual, kDiffers, kUnknown };

  // Gate a against gate b, read negated when `flip`. With kDiffers, `counterexample` is an
  // assignment of the graph's variables on which they differ. kUnknown when the cones are too
  // large, the cut too wide, or the gates unequal over a cut with gates in it.
  Verdict compare(const GateGraph& graph, std::uint32_t a, std::uint32_t b, bool flip,
                  std::vector<bool>& counterexample);

 private:
  bool mark_cone(const GateGraph& graph, std::uint32_t top, std::uint32_t mark);
  Verdict evaluate(const GateGraph& graph, std::uint32_t a, std::uint32_t b, bool flip,
                   std::vector<bool>& counterexample);
  std::uint64_t input_word(std::size_t input, std::size_t w) const;

  // Per node: the stamp of the last comparison that reached it, in each role.
  std::vector<std::uint32_t> in_a_, in_b_, in_cut_, in_cone_;
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> stack_, cut_, cone_;
  std::vector<std::uint32_t> slot_;   // per node: where its words are
  std::vector<std::uint64_t> words_;  // per slot
};

}  // namespace satsweep
