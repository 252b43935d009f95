#include "formula/learn/cut_simulation.h"

#include <algorithm>
#include <array>

#include "runtime/limits.h"

namespace satsweep {
namespace {

// Lane l of a word holds input i's value bit i of l, for the six inputs a word spans.
constexpr std::array<std::uint64_t, 6> kLowInputs = {0xAAAAAAAAAAAAAAAAULL, 0xCCCCCCCCCCCCCCCCULL,
                                                     0xF0F0F0F0F0F0F0F0ULL, 0xFF00FF00FF00FF00ULL,
                                                     0xFFFF0000FFFF0000ULL, 0xFFFFFFFF00000000ULL};

}  // namespace

std::uint64_t CutSimulation::input_word(std::size_t input, std::size_t w) const {
  if (input < kLowInputs.size()) return kLowInputs[input];
  return ((w >> (input - kLowInputs.size())) & 1U) != 0 ? ~std::uint64_t{0} : 0;
}

// Marks `top`'s cone in `in_a_`, down to the variables: false when it has more than
// limits::kCutConeNodes gates.
bool CutSimulation::mark_cone(const GateGraph& graph, std::uint32_t top, std::uint32_t mark) {
  std::size_t gates = 0;
  stack_.assign(1, top);
  while (!stack_.empty()) {
    const std::uint32_t node = stack_.back();
    stack_.pop_back();
    if (in_a_[node] == mark) continue;
    in_a_[node] = mark;
    if (!graph.is_gate(node)) continue;
    if (++gates > limits::kCutConeNodes) return false;
    stack_.push_back(node_of(graph.gate(node).x));
    stack_.push_back(node_of(graph.gate(node).y));
  }
  return true;
}

CutSimulation::Verdict CutSimulation::compare(const GateGraph& graph, std::uint32_t a,
                                              std::uint32_t b, bool flip,
                                              std::vector<bool>& counterexample) {
  const std::size_t nodes = graph.nodes();
  for (auto* marks : {&in_a_, &in_b_, &in_cut_, &in_cone_}) marks->resize(nodes, 0);
  slot_.resize(nodes, 0);
  if (++stamp_ == 0) {  // the stamps wrapped: every old mark must go
    for (auto* marks : {&in_a_, &in_b_, &in_cut_, &in_cone_}) {
      std::fill(marks->begin(), marks->end(), 0);
    }
    stamp_ = 1;
  }
  if (!mark_cone(graph, a, stamp_)) return Verdict::kUnknown;
  cut_.clear();
  cone_.clear();
  const auto into_cut = [&](std::uint32_t node) {
    if (in_cut_[node] != stamp_) {
      in_cut_[node] = stamp_;
      cut_.push_back(node);
    }
  };
  // b's cone stops where it meets a's, and both stop at the variables: that is the cut.
  const auto walk = [&](std::uint32_t top, std::vector<std::uint32_t>& seen, bool stop_at_a) {
    stack_.assign(1, top);
    while (!stack_.empty()) {
      const std::uint32_t node = stack_.back();
      stack_.pop_back();
      if (seen[node] == stamp_ || in_cut_[node] == stamp_) continue;
      seen[node] = stamp_;
      if (!graph.is_gate(node) || (stop_at_a && in_a_[node] == stamp_)) {
        into_cut(node);
        continue;
      }
      if (cone_.size() >= 2 * limits::kCutConeNodes) return false;
      cone_.push_back(node);
      stack_.push_back(node_of(graph.gate(node).x));
      stack_.push_back(node_of(graph.gate(node).y));
    }
    return true;
  };
  if (!walk(b, in_b_, true) || !walk(a, in_cone_, false)) return Verdict::kUnknown;
  if (cut_.size() > limits::kCutInputs) return Verdict::kUnknown;
  return evaluate(graph, a, b, flip, counterexample);
}

// Every value of the cut, the cone's gates in graph order (each after its operands), then a
// against b.
CutSimulation::Verdict CutSimulation::evaluate(const GateGraph& graph, std::uint32_t a,
                                               std::uint32_t b, bool flip,
                                               std::vector<bool>& counterexample) {
  const std::size_t inputs = cut_.size();
  const std::size_t words =
      inputs <= kLowInputs.size() ? 1 : std::size_t{1} << (inputs - kLowInputs.size());
  std::sort(cone_.begin(), cone_.end());
  words_.resize((inputs + cone_.size()) * words);
  for (std::size_t i = 0; i < inputs; ++i) {
    slot_[cut_[i]] = static_cast<std::uint32_t>(i);
    for (std::size_t w = 0; w < words; ++w) words_[i * words + w] = input_word(i, w);
  }
  const auto read = [&](Edge e, std::size_t w) {
    const std::uint64_t v = words_[slot_[node_of(e)] * words + w];
    return is_negated(e) ? ~v : v;
  };
  for (std::size_t j = 0; j < cone_.size(); ++j) {
    const std::uint32_t node = cone_[j];
    const std::size_t at = inputs + j;
    slot_[node] = static_cast<std::uint32_t>(at);
    const Gate& gate = graph.gate(node);
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t x = read(gate.x, w), y = read(gate.y, w);
      words_[at * words + w] = gate.is_xor ? x ^ y : x & y;
    }
  }
  // Below six inputs the word repeats its 2^inputs lanes: the others are copies.
  const std::uint64_t lanes =
      inputs >= kLowInputs.size() ? ~std::uint64_t{0} : (std::uint64_t{1} << (1U << inputs)) - 1;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t differ = (read(a << 1, w) ^ read(negated_if(b << 1, flip), w)) & lanes;
    if (differ == 0) continue;
    for (const std::uint32_t node : cut_) {
      if (graph.is_gate(node)) return Verdict::kUnknown;
    }
    const std::size_t lane = w * 64 + static_cast<std::size_t>(__builtin_ctzll(differ));
    counterexample.assign(static_cast<std::size_t>(graph.variables()), false);
    for (std::size_t i = 0; i < inputs; ++i) {
      counterexample[cut_[i] - 1] = ((lane >> i) & 1U) != 0;  // variable k is node k + 1
    }
    return Verdict::kDiffers;
  }
  return Verdict::kEqual;
}

}  // namespace satsweep
