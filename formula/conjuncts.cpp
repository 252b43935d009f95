// The result as a conjunction: the tree of "and" instructions at its root, and the conjuncts
// hanging from it. A conjunct that is false in a lane makes the result false there, whatever the
// rest is. The block search uses that three ways: it stops evaluating a block as soon as a spine
// value is false in every lane; it evaluates a conjunct again only when one of its variables is
// fixed; and, when only the verdict matters, it branches first on the variables that decide the
// most conjuncts.

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "formula/search.h"

namespace satsweep {
namespace {

constexpr std::int32_t kLeaf = -1;  // an operand that is a variable, not an instruction
// Past this size the analysis would cost more memory than it saves time.
constexpr std::size_t kMaxAnalysedInstructions = std::size_t{1} << 20;

// For every instruction, the instruction that computed each operand (kLeaf for a variable).
struct Definitions {
  std::vector<std::int32_t> a;
  std::vector<std::int32_t> b;
  std::int32_t result = kLeaf;
};

Definitions find_definitions(const Program& program) {
  Definitions defs;
  std::vector<std::int32_t> def(program.registers, kLeaf);
  const std::vector<Instruction>& code = program.code;
  defs.a.resize(code.size());
  defs.b.resize(code.size());
  for (std::size_t i = 0; i < code.size(); ++i) {
    defs.a[i] = code[i].is_copy != 0 ? kLeaf : def[code[i].a];
    defs.b[i] = def[code[i].b];
    def[code[i].a] = static_cast<std::int32_t>(i);
  }
  defs.result = def[program.result];
  return defs;
}

// A value as the analysis meets it: the instruction that computed it (or kLeaf), its register and
// whether it is read negated.
struct Node {
  std::int32_t node;
  std::uint32_t reg;
  bool negated;
};

std::pair<Node, Node> operands(const Program& program, const Definitions& defs, std::int32_t i) {
  const auto k = static_cast<std::size_t>(i);
  const Instruction& ins = program.code[k];
  return {{defs.a[k], ins.a, ins.negate_a != 0}, {defs.b[k], ins.b, ins.negate_b != 0}};
}

// The value a copy passes on, seen through any chain of copies.
Node resolve(const Program& program, const Definitions& defs, Node n) {
  while (n.node != kLeaf && program.code[static_cast<std::size_t>(n.node)].is_copy != 0) {
    const auto k = static_cast<std::size_t>(n.node);
    const Instruction& ins = program.code[k];
    n = {defs.b[k], ins.b, n.negated != (ins.negate_b != 0)};
  }
  return n;
}

bool is_and(const Program& program, const Node& n) {
  if (n.node == kLeaf || n.negated) return false;
  const Instruction& ins = program.code[static_cast<std::size_t>(n.node)];
  return ins.is_or == 0 && ins.is_xor == 0;
}

// Walks the "and" tree at the root without recursion; calls `spine(i)` for each of its "and"
// instructions and `conjunct(node)` for each value hanging from it. An unclosed "(" can make one
// value the operand of several others, so the tree is a graph: each instruction is met once
// (x and x is x), which keeps the walk linear.
template <typename OnSpine, typename OnConjunct>
void walk_spine(const Program& program, const Definitions& defs, OnSpine spine,
                OnConjunct conjunct) {
  std::vector<Node> todo{{defs.result, program.result, program.result_negated}};
  std::vector<std::uint8_t> seen(program.code.size(), 0);  // bit 0: met plain, bit 1: negated
  while (!todo.empty()) {
    const Node n = resolve(program, defs, todo.back());
    todo.pop_back();
    if (n.node != kLeaf) {
      std::uint8_t& met = seen[static_cast<std::size_t>(n.node)];
      const std::uint8_t bit = n.negated ? 2 : 1;
      if ((met & bit) != 0) continue;
      met |= bit;
    }
    if (!is_and(program, n)) {
      conjunct(n);
      continue;
    }
    spine(static_cast<std::size_t>(n.node));
    const auto [a, b] = operands(program, defs, n.node);
    todo.push_back(b);
    todo.push_back(a);
  }
}

// Marks the instructions of a conjunct's cone with its number and returns the variables it reads;
// false when an instruction already belongs to another conjunct.
bool claim_cone(const Program& program, const Definitions& defs, const Node& root,
                std::uint32_t mark, std::vector<std::uint32_t>& owner, std::uint64_t& support,
                std::vector<Node>& todo) {
  support = 0;
  todo.assign(1, root);
  while (!todo.empty()) {
    const Node n = todo.back();
    todo.pop_back();
    if (n.node == kLeaf) {
      support |= std::uint64_t{1} << n.reg;
      continue;
    }
    std::uint32_t& o = owner[static_cast<std::size_t>(n.node)];
    if (o == mark) continue;
    if (o != 0) return false;
    o = mark;
    const auto [a, b] = operands(program, defs, n.node);
    if (program.code[static_cast<std::size_t>(n.node)].is_copy == 0) todo.push_back(a);
    todo.push_back(b);
  }
  return true;
}

// A clause is an "or" of literals; "not (x and y)" is the "or" of "not x" and "not y".
void find_clause(const Program& program, const Definitions& defs, const Node& root, Conjunct& c,
                 std::vector<Node>& todo) {
  constexpr std::size_t kMaxClauseNodes = 128;
  todo.assign(1, root);
  std::size_t visited = 0;
  while (!todo.empty()) {
    const Node n = resolve(program, defs, todo.back());
    todo.pop_back();
    if (n.node == kLeaf) {
      (n.negated ? c.negative : c.positive) |= std::uint64_t{1} << n.reg;
      continue;
    }
    const Instruction& ins = program.code[static_cast<std::size_t>(n.node)];
    const bool is_or = ins.is_or != 0;
    if (ins.is_xor != 0 || is_or == n.negated || ++visited > kMaxClauseNodes) return;
    auto [a, b] = operands(program, defs, n.node);
    a.negated = a.negated != n.negated;
    b.negated = b.negated != n.negated;
    todo.push_back(a);
    todo.push_back(b);
  }
  c.is_clause = true;
}

struct Split {
  std::vector<Conjunct> conjuncts;
  std::vector<std::uint32_t> owner;  // per instruction: its conjunct's number from 1, or 0
};

// Also marks the spine instructions.
Split split(Program& program, const Definitions& defs) {
  Split s;
  s.owner.assign(program.code.size(), 0);
  bool shared = false;
  std::vector<Node> todo;
  walk_spine(
      program, defs, [&](std::size_t i) { program.code[i].spine = 1; },
      [&](const Node& n) {
        Conjunct c;
        c.result = n.reg;
        c.negated = n.negated;
        const auto mark = static_cast<std::uint32_t>(s.conjuncts.size() + 1);
        shared = shared || !claim_cone(program, defs, n, mark, s.owner, c.support, todo);
        find_clause(program, defs, n, c, todo);
        s.conjuncts.push_back(std::move(c));
      });
  if (shared) s.conjuncts.clear();
  return s;
}

// Greedy: next the variable that completes the most conjuncts, then the one in most of the open
// ones. Returns the variables in the order chosen. Counts are kept per variable and updated as
// conjuncts lose their chosen variables, so a choice costs a pass over the conjuncts.
std::vector<std::uint32_t> greedy_order(std::int32_t n, std::vector<std::uint64_t> open) {
  std::vector<std::int64_t> touched(static_cast<std::size_t>(n), 0);
  std::vector<std::int64_t> completes(static_cast<std::size_t>(n), 0);
  auto count = [&](std::uint64_t vars, std::int64_t delta) {
    const bool last = vars != 0 && (vars & (vars - 1)) == 0;
    for (std::uint64_t m = vars; m != 0; m &= m - 1) {
      const auto v = static_cast<std::size_t>(std::countr_zero(m));
      touched[v] += delta;
      if (last) completes[v] += delta;
    }
  };
  for (std::uint64_t c : open) count(c, 1);
  std::vector<std::uint32_t> order;
  std::uint64_t chosen = 0;
  for (std::int32_t step = 0; step < n; ++step) {
    std::size_t best = 0;
    std::int64_t best_score = -1;
    for (std::size_t v = 0; v < touched.size(); ++v) {
      const std::int64_t score = completes[v] * 4096 + touched[v];
      if (((chosen >> v) & 1U) == 0 && score > best_score) best_score = score, best = v;
    }
    const std::uint64_t bit = std::uint64_t{1} << best;
    chosen |= bit;
    order.push_back(static_cast<std::uint32_t>(best));
    for (std::uint64_t& c : open) {
      if ((c & bit) == 0) continue;
      count(c, -1);
      c &= ~bit;
      count(c, 1);
    }
  }
  return order;
}

std::uint64_t permute_bits(std::uint64_t mask, const std::vector<std::uint32_t>& renamed) {
  std::uint64_t out = 0;
  for (std::uint64_t m = mask; m != 0; m &= m - 1) {
    out |= std::uint64_t{1} << renamed[static_cast<std::size_t>(std::countr_zero(m))];
  }
  return out;
}

// The first variables the greedy order chooses become the lanes, the lowest of the search order.
void renumber_variables(Program& program, std::vector<Conjunct>& conjuncts) {
  const std::int32_t n = program.variables;
  std::vector<std::uint64_t> supports;
  supports.reserve(conjuncts.size());
  for (const Conjunct& c : conjuncts) supports.push_back(c.support);
  const std::vector<std::uint32_t> order = greedy_order(n, std::move(supports));
  std::vector<std::uint32_t> renamed(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < order.size(); ++k) {
    renamed[order[k]] = static_cast<std::uint32_t>(n - 1) - static_cast<std::uint32_t>(k);
  }
  auto rename = [&](std::uint32_t r) { return r < static_cast<std::uint32_t>(n) ? renamed[r] : r; };
  for (Instruction& ins : program.code) {
    ins.a = rename(ins.a);
    ins.b = rename(ins.b);
  }
  program.result = rename(program.result);
  for (Conjunct& c : conjuncts) {
    c.result = rename(c.result);
    c.support = permute_bits(c.support, renamed);
    c.positive = permute_bits(c.positive, renamed);
    c.negative = permute_bits(c.negative, renamed);
  }
}

}  // namespace

std::vector<Conjunct> split_conjuncts(Program& program, bool reorder) {
  if (program.constant || program.variables > 64 ||
      program.code.size() > kMaxAnalysedInstructions) {
    return {};
  }
  const Definitions defs = find_definitions(program);
  Split s = split(program, defs);
  if (s.conjuncts.empty()) return {};
  if (reorder && program.variables >= 2) renumber_variables(program, s.conjuncts);
  for (std::size_t i = 0; i < program.code.size(); ++i) {
    Conjunct* c = s.owner[i] != 0 ? &s.conjuncts[s.owner[i] - 1] : nullptr;
    if (c != nullptr && !c->is_clause) c->code.push_back(program.code[i]);
  }
  return std::move(s.conjuncts);
}

}  // namespace satsweep
