/*
 * Simulates the gates of a graph on 64 assignments per word and hashes the results, to find pairs
 * that agree, or are opposite, on every assignment tried. Inputs are set first, then gates are
 * computed in node order, since each reads its operands' words. The classes read those words in
 * place but keep hashes from the time of entry, so they must be cleared once words change.
 */
#include "formula/learn/signatures.h"

#include <algorithm>

namespace satsweep {

Signatures::Signatures(const GateGraph& graph, std::size_t words)
    : graph_(graph),
      words_(words),
      nodes_(static_cast<std::uint32_t>(graph.variables()) + 1),
      values_(nodes_ * words, 0) {}

void Signatures::set_input(std::int32_t k, std::size_t w, std::uint64_t value) {
  values_[node_of(GateGraph::variable(k)) * words_ + w] = value;
}

void Signatures::add_nodes() {
  values_.resize(std::size_t{graph_.nodes()} * words_);
  for (; nodes_ < graph_.nodes(); ++nodes_) {
    for (std::size_t w = 0; w < words_; ++w) compute(nodes_, w);
  }
}

void Signatures::recompute_word(std::size_t w) {
  // Ascending order, so that a gate reads its operands' new word w.
  for (std::uint32_t node = static_cast<std::uint32_t>(graph_.variables()) + 1; node < nodes_;
       ++node) {
    compute(node, w);
  }
}

void Signatures::compute(std::uint32_t node, std::size_t w) {
  const Gate& gate = graph_.gate(node);
  const std::uint64_t x = value(gate.x, w), y = value(gate.y, w);
  values_[node * words_ + w] = gate.is_xor ? x ^ y : x & y;
}

// 0 for a gate that is constant on every assignment simulated.
std::uint64_t SignatureClasses::key_of(std::uint32_t node) const {
  const std::uint64_t* words = signatures_.of(node);
  // With one word, 5 and ~5 both hash as ~5.
  const std::uint64_t flip = first_lane(words) ? ~std::uint64_t{0} : 0;
  std::uint64_t key = 0, any = 0;
  for (std::size_t w = 0; w < signatures_.words(); ++w) {
    const std::uint64_t word = words[w] ^ flip;
    any |= word;
    key = (key ^ word) * 0x100000001B3ULL;
    key ^= key >> 29;
  }
  // The set bit keeps a key that mixed to 0 apart from the mark of a constant.
  return any == 0 ? 0 : key | 1U;
}

bool SignatureClasses::same(std::uint32_t a, std::uint32_t b) const {
  const std::uint64_t* x = signatures_.of(a);
  const std::uint64_t* y = signatures_.of(b);
  const std::uint64_t flip = first_lane(x) != first_lane(y) ? ~std::uint64_t{0} : 0;
  for (std::size_t w = 0; w < signatures_.words(); ++w) {
    if (x[w] != (y[w] ^ flip)) return false;
  }
  return true;
}

std::optional<std::uint32_t> SignatureClasses::find_or_enter(std::uint32_t node) {
  const std::uint64_t key = key_of(node);
  if (key == 0) return std::nullopt;
  // At most half full, so a probe always meets an empty slot: with 64 slots, the 33rd entry
  // doubles them.
  if (2 * (entered_ + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = key & mask;; at = (at + 1) & mask) {
    if (slots_[at] == 0) {
      slots_[at] = node;
      keys_[at] = key;
      ++entered_;
      return std::nullopt;
    }
    // Different signatures can share a key, so the words decide.
    if (keys_[at] == key && same(slots_[at], node)) {
      if (slots_[at] == node) return std::nullopt;
      return slots_[at];
    }
  }
}

void SignatureClasses::clear() {
  // Old keys may stay: a key is read only where its slot is not 0.
  std::fill(slots_.begin(), slots_.end(), 0);
  entered_ = 0;
}

void SignatureClasses::grow() {
  std::vector<std::uint32_t> old_slots(std::max<std::size_t>(64, 2 * slots_.size()), 0);
  std::vector<std::uint64_t> old_keys(old_slots.size(), 0);
  old_slots.swap(slots_);
  old_keys.swap(keys_);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < old_slots.size(); ++i) {
    if (old_slots[i] == 0) continue;
    // Entries are already distinct, so the stored keys suffice and no words are compared.
    std::size_t at = old_keys[i] & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = old_slots[i];
    keys_[at] = old_keys[i];
  }
}

}  // namespace satsweep
