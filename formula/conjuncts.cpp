// The result as a conjunction: the tree of "and" instructions at its root, and the conjuncts
// hanging from it. A conjunct that is false in a lane makes the result false there, whatever the
// rest is; the block search uses that twice: it stops evaluating a block as soon as a spine value
// is false in every lane, and, when only the verdict matters, it branches first on the variables
// that decide the most conjuncts.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "formula/program.h"

namespace satsweep {
namespace {

constexpr std::int64_t kLeaf = -1;

// For every instruction, the instruction that computed each operand (kLeaf for a variable).
struct Definitions {
  std::vector<std::int64_t> a;
  std::vector<std::int64_t> b;
  std::int64_t result = kLeaf;
};

Definitions find_definitions(const Program& program) {
  Definitions defs;
  std::vector<std::int64_t> def(program.registers, kLeaf);
  const std::vector<Instruction>& code = program.code;
  defs.a.resize(code.size());
  defs.b.resize(code.size());
  for (std::size_t i = 0; i < code.size(); ++i) {
    defs.a[i] = def[code[i].a];
    defs.b[i] = code[i].op == Op::kNot ? kLeaf : def[code[i].b];
    def[code[i].dst] = static_cast<std::int64_t>(i);
  }
  defs.result = def[program.result];
  return defs;
}

// Walks the "and" tree at the root without recursion; calls `conjunct(node, reg)` for each
// non-"and" operand (node is kLeaf for a variable) and `spine(i)` for each "and" instruction.
template <typename OnSpine, typename OnConjunct>
void walk_spine(const Program& program, const Definitions& defs, OnSpine spine,
                OnConjunct conjunct) {
  struct Item {
    std::int64_t node;
    std::uint32_t reg;
  };
  std::vector<Item> todo{{defs.result, program.result}};
  std::vector<bool> seen(program.code.size(), false);
  while (!todo.empty()) {
    const Item item = todo.back();
    todo.pop_back();
    if (item.node == kLeaf || program.code[static_cast<std::size_t>(item.node)].op != Op::kAnd) {
      conjunct(item.node, item.reg);
      continue;
    }
    const auto i = static_cast<std::size_t>(item.node);
    if (seen[i]) continue;
    seen[i] = true;
    spine(i);
    todo.push_back({defs.a[i], program.code[i].a});
    todo.push_back({defs.b[i], program.code[i].b});
  }
}

// The variables each instruction's value depends on, one bit per variable (at most 64).
std::vector<std::uint64_t> supports(const Program& program, const Definitions& defs) {
  std::vector<std::uint64_t> s(program.code.size());
  auto of = [&](std::int64_t node, std::uint32_t reg) {
    return node == kLeaf ? std::uint64_t{1} << reg : s[static_cast<std::size_t>(node)];
  };
  for (std::size_t i = 0; i < program.code.size(); ++i) {
    const Instruction& ins = program.code[i];
    s[i] = of(defs.a[i], ins.a) | (ins.op == Op::kNot ? 0 : of(defs.b[i], ins.b));
  }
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

// The instructions that `node` depends on, itself included, in program order.
std::vector<std::size_t> cone(const Program& program, const Definitions& defs, std::int64_t node,
                              std::vector<std::uint32_t>& stamp, std::uint32_t mark) {
  std::vector<std::size_t> members;
  std::vector<std::int64_t> todo{node};
  while (!todo.empty()) {
    const std::int64_t n = todo.back();
    todo.pop_back();
    if (n == kLeaf || stamp[static_cast<std::size_t>(n)] == mark) continue;
    const auto i = static_cast<std::size_t>(n);
    stamp[i] = mark;
    members.push_back(i);
    todo.push_back(defs.a[i]);
    if (program.code[i].op != Op::kNot) todo.push_back(defs.b[i]);
  }
  std::sort(members.begin(), members.end());
  return members;
}

// Literals of the value in each register written so far, while that value is a clause.
struct Literals {
  std::uint32_t reg;
  bool is_clause;
  std::uint64_t positive;
  std::uint64_t negative;
};

// Recognises a clause in program order; a clause over at most 64 variables needs few
// instructions, so larger conjuncts are not looked at.
void find_clause(Conjunct& c, std::uint32_t variables) {
  if (c.code.empty()) {  // the conjunct is a variable
    c.is_clause = true;
    c.positive = std::uint64_t{1} << c.result;
    return;
  }
  if (c.code.size() > 256) return;
  std::vector<Literals> regs;
  auto literals_of = [&](std::uint32_t r) -> Literals {
    if (r < variables) return {r, true, std::uint64_t{1} << r, 0};
    for (auto it = regs.rbegin(); it != regs.rend(); ++it) {
      if (it->reg == r) return *it;
    }
    return {r, false, 0, 0};
  };
  for (const Instruction& ins : c.code) {
    const Literals a = literals_of(ins.a);
    const Literals b = literals_of(ins.b);
    Literals d{ins.dst, false, 0, 0};
    if (ins.op == Op::kNot && ins.a < variables) d = {ins.dst, true, 0, a.positive};
    if (ins.op == Op::kOr && a.is_clause && b.is_clause) {
      d = {ins.dst, true, a.positive | b.positive, a.negative | b.negative};
    }
    regs.push_back(d);
  }
  const Literals result = literals_of(c.result);
  c.is_clause = result.is_clause;
  c.positive = result.positive;
  c.negative = result.negative;
}

}  // namespace

std::vector<Conjunct> split_conjuncts(const Program& program) {
  if (program.constant || program.variables > 64) return {};
  const Definitions defs = find_definitions(program);
  const std::vector<std::uint64_t> supp = supports(program, defs);
  std::vector<std::uint32_t> stamp(program.code.size(), 0);
  std::vector<Conjunct> conjuncts;
  std::size_t total = 0;
  bool too_large = false;
  walk_spine(program, defs, [](std::size_t) {}, [&](std::int64_t node, std::uint32_t reg) {
    Conjunct c;
    c.result = reg;
    if (node == kLeaf) {
      c.support = std::uint64_t{1} << reg;
    } else {
      c.support = supp[static_cast<std::size_t>(node)];
      const auto mark = static_cast<std::uint32_t>(conjuncts.size() + 1);
      for (std::size_t i : cone(program, defs, node, stamp, mark)) c.code.push_back(program.code[i]);
    }
    find_clause(c, static_cast<std::uint32_t>(program.variables));
    total += c.code.size();
    too_large = too_large || total > 2 * program.code.size() + 64;
    conjuncts.push_back(std::move(c));
  });
  if (too_large) return {};
  return conjuncts;
}

void mark_spine(Program& program) {
  if (program.constant) return;
  const Definitions defs = find_definitions(program);
  walk_spine(program, defs, [&](std::size_t i) { program.code[i].spine = true; },
             [](std::int64_t, std::uint32_t) {});
}

void order_variables_by_conjuncts(Program& program) {
  const std::int32_t n = program.variables;
  if (program.constant || n < 2 || n > 64) return;
  const Definitions defs = find_definitions(program);
  const std::vector<std::uint64_t> supp = supports(program, defs);
  std::vector<std::uint64_t> conj;
  walk_spine(program, defs, [](std::size_t) {}, [&](std::int64_t node, std::uint32_t reg) {
    conj.push_back(node == kLeaf ? std::uint64_t{1} << reg : supp[static_cast<std::size_t>(node)]);
  });
  // The first variables chosen become the lanes, the lowest of the search order.
  const std::vector<std::uint32_t> order = greedy_order(n, conj);
  std::vector<std::uint32_t> renamed(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < order.size(); ++k) {
    renamed[order[k]] = static_cast<std::uint32_t>(n - 1) - static_cast<std::uint32_t>(k);
  }
  auto rename = [&](std::uint32_t& r) {
    if (r < static_cast<std::uint32_t>(n)) r = renamed[r];
  };
  for (Instruction& ins : program.code) {
    rename(ins.a);
    rename(ins.b);
  }
  rename(program.result);
}

}  // namespace satsweep
