// Gates' values on many assignments at once, and the gates grouped by them (signatures.cpp):
// where the proofs of equivalence look for pairs to prove.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formula/learn/gate_graph.h"

namespace satsweep {

// Each node's value on `words` times 64 assignments, given each variable's words. Nodes are
// added as the graph grows, each after its operands.
class Signatures {
 public:
  Signatures(const GateGraph& graph, std::size_t words);
  std::size_t words() const { return words_; }
  // Word w of variable k's assignments; set before the nodes that read it are added.
  void set_input(std::int32_t k, std::size_t w, std::uint64_t value);
  // The words of every node the graph has made since.
  void add_nodes();
  const std::uint64_t* of(std::uint32_t node) const { return &values_[node * words_]; }
  // Word w of every node again, after the variables' word w changed.
  void recompute_word(std::size_t w);

 private:
  std::uint64_t value(Edge e, std::size_t w) const {
    const std::uint64_t v = values_[node_of(e) * words_ + w];
    return is_negated(e) ? ~v : v;
  }
  void compute(std::uint32_t node, std::size_t w);

  const GateGraph& graph_;
  std::size_t words_;
  std::uint32_t nodes_ = 0;  // nodes with their words
  std::vector<std::uint64_t> values_;
};

// Whether a signature's first lane is true: the signature is then taken negated, so that a gate
// and its negation meet.
inline bool first_lane(const std::uint64_t* words) { return (words[0] & 1U) != 0; }

// The gates of a graph by their signatures up to negation: for a signature, the first gate
// entered that has it, or its negation. Open addressing over a power of two of slots.
class SignatureClasses {
 public:
  explicit SignatureClasses(const Signatures& signatures) : signatures_(signatures) {}
  // The gate entered before with `node`'s signature, entering `node` when there is none. Gates
  // constant on every assignment simulated belong to no class.
  std::optional<std::uint32_t> find_or_enter(std::uint32_t node);
  void clear();

 private:
  std::uint64_t key_of(std::uint32_t node) const;
  bool same(std::uint32_t a, std::uint32_t b) const;
  void grow();

  const Signatures& signatures_;
  std::vector<std::uint32_t> slots_;  // a gate, or 0
  std::vector<std::uint64_t> keys_;   // its key
  std::size_t entered_ = 0;
};

}  // namespace satsweep
