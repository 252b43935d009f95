// The text's structure in canonical form, then written as a flat program.
//
// The builder's graph holds two-operand "and"s. The canonical graph holds sets: an "and" of a
// sorted set of references, or an exclusive or of a sorted set of plain references (the parity
// rides on the edge). It is built bottom up, one canonical node per builder node that is read
// more than once, read negated, or is the root; a builder "and" read once and plainly by another
// "and" joins its reader's set instead, so differently bracketed chains meet in one set.
// Negations sit on edges, so "or" chains are "and" chains too. Equal sets are one node.
//
// Folding: x*!x in a set, a constant in a set, and a negated "and" whose whole set lies in its
// reader's set (A*!(A) where A was flattened into the reader). An exclusive or is recognised in
// the builder's graph, where it looks like "not (not (x*!y) and not (!x*y))" whatever its
// spelling ((x*(!y))+((!x)*y), (x+y)*!(x*y), and their xnor forms); nested ones flatten into one
// set, in which equal inputs cancel.

#include "formula/compile/structure.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "runtime/limits.h"
#include "runtime/release.h"

namespace satsweep {
namespace {

std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return h;
}

// Open addressing at most half full.
std::size_t table_size_for(std::size_t entries) {
  std::size_t size = 16;
  while (size < 2 * entries) size <<= 1;
  return size;
}

bool is_constant(NodeRef r) { return r >= kFalseRef; }

class Canonicaliser {
 public:
  explicit Canonicaliser(const StructureBuilder& s)
      : s_(s), v_(static_cast<std::uint32_t>(s.variables())) {}

  NodeRef canonical_root(NodeRef root);
  void write_program(NodeRef root, Program& program) const;

 private:
  struct Set {
    std::uint32_t first;
    std::uint32_t count : 31;
    std::uint32_t is_xor : 1;
  };
  static constexpr std::uint8_t kLive = 1, kShared = 2, kNegatedReader = 4, kXorShape = 8;

  const StructureBuilder::Node& raw(NodeRef r) const { return s_.nodes()[(r >> 1) - v_]; }
  bool is_raw_and(NodeRef r) const { return !is_constant(r) && (r >> 1) >= v_; }
  bool absorbed(std::size_t i) const {
    return (flags_[i] & (kShared | kNegatedReader | kXorShape)) == 0;
  }
  bool xor_shape(std::size_t i) const;
  void mark_readers(NodeRef root);
  NodeRef canonical(NodeRef r) const {
    if (is_constant(r) || (r >> 1) < v_) return r;
    return canon_[(r >> 1) - v_] ^ (r & 1U);
  }
  NodeRef canonical_and(std::size_t i);
  NodeRef canonical_xor(std::size_t i);
  NodeRef make_and();
  NodeRef make_xor(bool parity);
  bool covers_negated_set() const;
  NodeRef intern(bool is_xor);
  // Opening sets into their readers repeats operands; past a few per node it stops, which bounds
  // the memory of the sets and of the program written from them.
  bool within_budget() const { return operands_.size() < operand_budget_; }
  std::span<const NodeRef> operands(const Set& set) const {
    return {operands_.data() + set.first, set.count};
  }
  const Set* set_of(NodeRef r) const {
    return is_constant(r) || (r >> 1) < v_ ? nullptr : &sets_[(r >> 1) - v_];
  }

  const StructureBuilder& s_;
  std::uint32_t v_;
  std::vector<std::uint8_t> flags_;  // per builder node
  std::vector<NodeRef> canon_;       // per builder node not absorbed: its canonical reference
  std::vector<Set> sets_;            // canonical node v_ + k is sets_[k]
  std::vector<NodeRef> operands_;
  std::size_t operand_budget_ = 0;
  std::vector<std::uint32_t> table_;  // 1 + index into sets_, or 0
  std::vector<NodeRef> leaves_;       // the set being built
  std::vector<NodeRef> todo_;
};

// not (not (x*y) and not (!x*!y)) and the like: both operands negated "and"s of two operands each,
// the second's the negations of the first's.
bool Canonicaliser::xor_shape(std::size_t i) const {
  const StructureBuilder::Node& n = s_.nodes()[i];
  if ((n.a & n.b & 1U) == 0 || !is_raw_and(n.a) || !is_raw_and(n.b)) return false;
  const StructureBuilder::Node& p = raw(n.a);
  const StructureBuilder::Node& q = raw(n.b);
  const NodeRef x = std::min(p.a ^ 1U, p.b ^ 1U), y = std::max(p.a ^ 1U, p.b ^ 1U);
  return x == q.a && y == q.b;
}

// Which builder nodes the root reaches, and how they are read: readers have higher numbers.
void Canonicaliser::mark_readers(NodeRef root) {
  const std::vector<StructureBuilder::Node>& nodes = s_.nodes();
  flags_.assign(nodes.size(), 0);
  auto note = [this](NodeRef r) {
    if (!is_raw_and(r)) return;
    std::uint8_t& f = flags_[(r >> 1) - v_];
    if ((f & kLive) != 0) f |= kShared;
    f |= kLive;
    if ((r & 1U) != 0) f |= kNegatedReader;
  };
  if (!is_raw_and(root)) return;
  note(root);
  flags_[(root >> 1) - v_] |= kShared;
  for (std::size_t i = nodes.size(); i-- > 0;) {
    if ((flags_[i] & kLive) == 0) continue;
    if (xor_shape(i)) flags_[i] |= kXorShape;
    note(nodes[i].a);
    note(nodes[i].b);
  }
}

NodeRef Canonicaliser::canonical_root(NodeRef root) {
  mark_readers(root);
  const std::vector<StructureBuilder::Node>& nodes = s_.nodes();
  canon_.assign(nodes.size(), kFalseRef);
  std::size_t live = 0;
  for (std::uint8_t f : flags_) live += (f & kLive) != 0 ? 1 : 0;
  table_.assign(table_size_for(live), 0);
  operand_budget_ = 4 * live + 4096;
  sets_.reserve(live);
  operands_.reserve(2 * live);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if ((flags_[i] & kLive) == 0 || absorbed(i)) continue;
    canon_[i] = (flags_[i] & kXorShape) != 0 ? canonical_xor(i) : canonical_and(i);
  }
  release(flags_);
  const NodeRef r = canonical(root);
  release(canon_);
  release(table_);
  return r;
}

// The set of a builder "and": its operands, with every absorbed "and" below replaced by its own.
NodeRef Canonicaliser::canonical_and(std::size_t i) {
  leaves_.clear();
  todo_.assign({s_.nodes()[i].b, s_.nodes()[i].a});
  while (!todo_.empty()) {
    const NodeRef r = todo_.back();
    todo_.pop_back();
    if (is_raw_and(r) && absorbed((r >> 1) - v_)) {  // read plainly, by this set alone
      todo_.push_back(raw(r).b);
      todo_.push_back(raw(r).a);
    } else {
      leaves_.push_back(canonical(r));
    }
  }
  return make_and();
}

// not (not (x*!y) and not (!x*y)) is x xor !y negated: x xor y.
NodeRef Canonicaliser::canonical_xor(std::size_t i) {
  const StructureBuilder::Node& p = raw(s_.nodes()[i].a);
  leaves_.assign({canonical(p.a), canonical(p.b)});
  return make_xor(false);
}

NodeRef Canonicaliser::make_and() {
  std::size_t kept = 0;
  const std::size_t gathered = leaves_.size();
  for (std::size_t k = 0; k < gathered; ++k) {
    const NodeRef l = leaves_[k];
    if (l == kFalseRef) return kFalseRef;
    const Set* s = (l & 1U) == 0 ? set_of(l) : nullptr;
    if (s != nullptr && s->is_xor == 0 && s->count <= limits::kMaxOpenedSet && within_budget()) {
      const std::span<const NodeRef> ops = operands(*s);
      leaves_.insert(leaves_.end(), ops.begin(), ops.end());
    } else if (l != kTrueRef) {
      leaves_[kept++] = l;
    }
  }
  leaves_.erase(leaves_.begin() + static_cast<std::ptrdiff_t>(kept),
                leaves_.begin() + static_cast<std::ptrdiff_t>(gathered));
  std::sort(leaves_.begin(), leaves_.end());
  leaves_.erase(std::unique(leaves_.begin(), leaves_.end()), leaves_.end());
  for (std::size_t k = 1; k < leaves_.size(); ++k) {
    if ((leaves_[k - 1] ^ leaves_[k]) == 1U) return kFalseRef;  // x and not x
  }
  if (leaves_.empty()) return kTrueRef;
  if (leaves_.size() == 1) return leaves_[0];
  if (covers_negated_set()) return kFalseRef;
  return intern(false);
}

// Whether the set holds "not S" for an "and" S whose operands all lie in the set too.
bool Canonicaliser::covers_negated_set() const {
  std::size_t budget = 4 * leaves_.size() + 64;  // keeps a set's cost linear in its size
  for (const NodeRef l : leaves_) {
    const Set* s = set_of(l);
    if ((l & 1U) == 0 || s == nullptr || s->is_xor != 0 || s->count >= leaves_.size()) continue;
    if (budget < s->count) return false;
    budget -= s->count;
    const std::span<const NodeRef> ops = operands(*s);
    if (std::all_of(ops.begin(), ops.end(), [this](NodeRef o) {
          return std::binary_search(leaves_.begin(), leaves_.end(), o);
        })) {
      return true;
    }
  }
  return false;
}

// The exclusive or of `leaves_`, negated when `parity`: negations and constants go into the
// parity, nested exclusive ors open up, pairs cancel.
NodeRef Canonicaliser::make_xor(bool parity) {
  todo_.clear();
  for (const NodeRef l : leaves_) {
    parity = parity != ((l & 1U) != 0);
    const NodeRef plain = l & ~1U;
    const Set* s = set_of(plain);
    if (s != nullptr && s->is_xor != 0 && todo_.size() + s->count <= limits::kMaxXorInputs &&
        within_budget()) {
      const std::span<const NodeRef> ops = operands(*s);
      todo_.insert(todo_.end(), ops.begin(), ops.end());
    } else if (plain != kFalseRef) {
      todo_.push_back(plain);
    }
  }
  std::sort(todo_.begin(), todo_.end());
  leaves_.clear();
  for (std::size_t k = 0; k < todo_.size(); ++k) {
    if (k + 1 < todo_.size() && todo_[k] == todo_[k + 1]) {
      ++k;  // x xor x is 0
    } else {
      leaves_.push_back(todo_[k]);
    }
  }
  const NodeRef flip = parity ? 1U : 0U;
  if (leaves_.empty()) return kFalseRef ^ flip;
  if (leaves_.size() == 1) return leaves_[0] ^ flip;
  return intern(true) ^ flip;
}

// The canonical node of the set in `leaves_` (sorted), made if it is new.
NodeRef Canonicaliser::intern(bool is_xor) {
  std::uint64_t h = is_xor ? 0x9E3779B97F4A7C15ULL : 0;
  for (const NodeRef l : leaves_) h = mix(h ^ l);
  const std::size_t mask = table_.size() - 1;  // at most half full: an empty slot comes
  std::size_t slot = h & mask;
  for (; table_[slot] != 0; slot = (slot + 1) & mask) {
    const std::uint32_t e = table_[slot];
    const Set& s = sets_[e - 1];
    const std::span<const NodeRef> ops = operands(s);
    if ((s.is_xor != 0) == is_xor &&
        std::equal(ops.begin(), ops.end(), leaves_.begin(), leaves_.end())) {
      return (v_ + e - 1) << 1;
    }
  }
  const auto first = static_cast<std::uint32_t>(operands_.size());
  operands_.insert(operands_.end(), leaves_.begin(), leaves_.end());
  sets_.push_back({first, static_cast<std::uint32_t>(leaves_.size()), is_xor ? 1U : 0U});
  table_[slot] = static_cast<std::uint32_t>(sets_.size());
  return (v_ + static_cast<std::uint32_t>(sets_.size()) - 1) << 1;
}

// One canonical node after another, in the order they were made (operands first). A node's value
// stays in its register until its last reader has run; the reader writes over the first operand
// it reads for the last time, or copies one into a free register.
void Canonicaliser::write_program(NodeRef root, Program& program) const {
  const std::size_t n = sets_.size();
  constexpr std::uint32_t kUnread = UINT32_MAX;
  std::vector<std::uint32_t> last_reader(n, kUnread);  // kUnread: dead; n: the result
  last_reader[(root >> 1) - v_] = static_cast<std::uint32_t>(n);
  for (std::size_t k = n; k-- > 0;) {
    if (last_reader[k] == kUnread) continue;
    for (const NodeRef o : operands(sets_[k])) {
      const Set* s = set_of(o);
      if (s != nullptr && last_reader[s - sets_.data()] == kUnread) {
        last_reader[s - sets_.data()] = static_cast<std::uint32_t>(k);
      }
    }
  }
  std::vector<std::uint32_t> reg(n, 0);
  program.code.reserve(operands_.size());  // a set costs one instruction per operand at most
  std::vector<std::uint32_t> free;
  std::uint32_t next_register = v_;
  auto register_of = [&](NodeRef o) { return (o >> 1) < v_ ? o >> 1 : reg[(o >> 1) - v_]; };
  auto read_last_here = [&](NodeRef o, std::size_t k) {
    return (o >> 1) >= v_ && last_reader[(o >> 1) - v_] == k;
  };
  for (std::size_t k = 0; k < n; ++k) {
    if (last_reader[k] == kUnread) continue;
    const std::span<const NodeRef> ops = operands(sets_[k]);
    const auto acc = static_cast<std::size_t>(
        std::find_if(ops.begin(), ops.end(), [&](NodeRef o) { return read_last_here(o, k); }) -
        ops.begin());
    const std::size_t start = acc < ops.size() ? acc : 0;
    std::uint32_t dst = 0;
    std::uint32_t negate_a = ops[start] & 1U;
    if (acc < ops.size()) {
      dst = register_of(ops[acc]);
    } else {
      if (free.empty()) {
        dst = next_register++;
      } else {
        dst = free.back();
        free.pop_back();
      }
      program.code.push_back({dst, 0, 0, negate_a, 0, register_of(ops[0]), 1, 0, 0});
      negate_a = 0;
    }
    const std::uint32_t is_xor = sets_[k].is_xor;
    for (std::size_t j = 0; j < ops.size(); ++j) {
      if (j == start) continue;
      program.code.push_back({dst, 0, negate_a, ops[j] & 1U, 0, register_of(ops[j]), 0, is_xor, 0});
      negate_a = 0;
    }
    for (const NodeRef o : ops) {
      if (read_last_here(o, k) && register_of(o) != dst) free.push_back(register_of(o));
    }
    reg[k] = dst;
  }
  program.registers = next_register;
  program.result = reg[(root >> 1) - v_];
}

}  // namespace

StructureBuilder::StructureBuilder(std::int32_t variables, std::size_t binary_operators)
    : variables_(variables),
      table_(table_size_for(std::min(binary_operators, limits::kMaxStructureOperators)), 0) {
  nodes_.reserve(std::min(binary_operators, limits::kMaxStructureOperators));
}

NodeRef StructureBuilder::and_of(NodeRef x, NodeRef y) {
  if (x > y) std::swap(x, y);
  if (y == kFalseRef || x == kFalseRef) return kFalseRef;
  if (y == kTrueRef) return x;
  if (x == y) return x;
  if ((x ^ y) == 1U) return kFalseRef;
  const std::size_t mask = table_.size() - 1;
  for (std::size_t slot = mix((std::uint64_t{x} << 32) | y) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t e = table_[slot];
    if (e == 0) {
      if (nodes_.size() == limits::kMaxStructureOperators) {
        overflowed_ = true;
        return kFalseRef;
      }
      nodes_.push_back({x, y});
      table_[slot] = static_cast<std::uint32_t>(nodes_.size());
      return (static_cast<std::uint32_t>(variables_) + table_[slot] - 1) << 1;
    }
    if (nodes_[e - 1].a == x && nodes_[e - 1].b == y) {
      return (static_cast<std::uint32_t>(variables_) + e - 1) << 1;
    }
  }
}

void compile_structure(const StructureBuilder& structure, NodeRef root, Program& program) {
  Canonicaliser c(structure);
  const NodeRef r = c.canonical_root(root);
  program.code = {};
  program.registers = static_cast<std::uint32_t>(structure.variables());
  if (is_constant(r)) {
    program.constant = true;
    program.constant_result = r == kTrueRef;
    return;
  }
  program.result_negated = (r & 1U) != 0;
  if ((r >> 1) < static_cast<std::uint32_t>(structure.variables())) {
    program.result = r >> 1;
    return;
  }
  c.write_program(r, program);
}

}  // namespace satsweep
