// The result as a conjunction: the tree of "and" instructions at its root, and the conjuncts
// hanging from it. A conjunct that is false in a lane makes the result false there, whatever the
// rest is. The block search uses that three ways: it stops evaluating a block as soon as a spine
// value is false in every lane; it evaluates a conjunct again only when one of its variables is
// fixed; and, when only the verdict matters, it branches first on the variables that decide the
// most conjuncts.
//
// Or the result as a disjunction: the tree of "or" instructions at its root, each disjunct
// searched on its own. Negations are pushed through both trees: "not (x or y)" is a conjunction,
// "not (x and y)" a disjunction.

#include "formula/compile/conjuncts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/limits.h"

namespace satsweep {
namespace {

constexpr std::int32_t kLeaf = -1;  // an operand that is a variable, not an instruction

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

// Whether a value, read as it is met, is an "and" (`disjunction` false) or an "or" of its two
// operands with their negations as met through it.
bool joins(const Program& program, const Node& n, bool disjunction) {
  if (n.node == kLeaf) return false;
  const Instruction& ins = program.code[static_cast<std::size_t>(n.node)];
  if (ins.is_copy != 0 || ins.is_xor != 0) return false;
  return ((ins.is_or != 0) != n.negated) == disjunction;
}

// Walks the "and" tree at the root (the "or" tree for a `disjunction`) without recursion; calls
// `inner(node)` for each of its instructions and `leaf(node)` for each value hanging from it. An
// unclosed "(" can make one value the operand of several others, so the tree is a graph: each
// instruction is met once (x and x is x), which keeps the walk linear.
template <typename OnInner, typename OnLeaf>
void walk_root(const Program& program, const Definitions& defs, bool disjunction, OnInner inner,
               OnLeaf leaf) {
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
    if (!joins(program, n, disjunction)) {
      leaf(n);
      continue;
    }
    inner(n);
    auto [a, b] = operands(program, defs, n.node);
    a.negated = a.negated != n.negated;
    b.negated = b.negated != n.negated;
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

// The instructions of a value's cone, in program order.
std::vector<std::size_t> cone(const Program& program, const Definitions& defs, const Node& root,
                              std::vector<std::uint32_t>& stamp, std::uint32_t mark) {
  std::vector<std::size_t> found;
  std::vector<std::int32_t> todo{root.node};
  while (!todo.empty()) {
    const std::int32_t i = todo.back();
    todo.pop_back();
    if (i == kLeaf || stamp[static_cast<std::size_t>(i)] == mark) continue;
    stamp[static_cast<std::size_t>(i)] = mark;
    found.push_back(static_cast<std::size_t>(i));
    if (program.code[static_cast<std::size_t>(i)].is_copy == 0) {
      todo.push_back(defs.a[static_cast<std::size_t>(i)]);
    }
    todo.push_back(defs.b[static_cast<std::size_t>(i)]);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A clause is an "or" of literals; "not (x and y)" is the "or" of "not x" and "not y".
void find_clause(const Program& program, const Definitions& defs, const Node& root, Conjunct& c,
                 std::vector<Node>& todo) {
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
    if (ins.is_xor != 0 || (ins.is_or != 0) == n.negated || ++visited > limits::kMaxClauseNodes)
      return;
    auto [a, b] = operands(program, defs, n.node);
    a.negated = a.negated != n.negated;
    b.negated = b.negated != n.negated;
    todo.push_back(a);
    todo.push_back(b);
  }
  c.is_clause = true;
}

// The variables met as leaves of the root's tree, plain and negated: a chain of one letter over
// and over holds one conjunct (or disjunct) per letter, not one per operator.
class LiteralSet {
 public:
  // False when `n` is a variable already met with the same negation.
  bool insert(const Node& n) {
    if (n.node != kLeaf || n.reg >= 64) return true;
    std::uint64_t& met = n.negated ? negative_ : positive_;
    const std::uint64_t bit = std::uint64_t{1} << n.reg;
    if ((met & bit) != 0) return false;
    met |= bit;
    return true;
  }

 private:
  std::uint64_t positive_ = 0;
  std::uint64_t negative_ = 0;
};

struct Split {
  std::vector<Conjunct> conjuncts;
  std::vector<std::uint32_t> owner;  // per instruction: its conjunct's number from 1, or 0
  // The "and" instructions met unnegated: each bounds the result. A negated "or" does too, but
  // its value is the complement of the bound, which the interpreters do not test.
  std::vector<std::size_t> spine;
};

Split split(const Program& program, const Definitions& defs) {
  Split s;
  s.owner.assign(program.code.size(), 0);
  bool shared = false;
  std::vector<Node> todo;
  LiteralSet literals;
  walk_root(
      program, defs, false,
      [&](const Node& n) {
        if (!n.negated) s.spine.push_back(static_cast<std::size_t>(n.node));
      },
      [&](const Node& n) {
        if (!literals.insert(n)) return;  // x and x is x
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

// The conjuncts that read each variable, as one array cut by variable: `first[v]` to
// `first[v + 1]` in `conjunct`.
struct Occurrences {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> conjunct;
};

Occurrences occurrences(std::int32_t n, const std::vector<std::uint64_t>& supports) {
  Occurrences occ;
  occ.first.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::uint64_t s : supports) {
    for (std::uint64_t m = s; m != 0; m &= m - 1) ++occ.first[std::countr_zero(m) + 1];
  }
  for (std::size_t v = 0; v < static_cast<std::size_t>(n); ++v) occ.first[v + 1] += occ.first[v];
  occ.conjunct.resize(occ.first.back());
  std::vector<std::uint32_t> next(occ.first.begin(), occ.first.end() - 1);
  for (std::size_t c = 0; c < supports.size(); ++c) {
    for (std::uint64_t m = supports[c]; m != 0; m &= m - 1) {
      occ.conjunct[next[static_cast<std::size_t>(std::countr_zero(m))]++] =
          static_cast<std::uint32_t>(c);
    }
  }
  return occ;
}

// Greedy: next the variable that completes the most conjuncts, then the one in most of the open
// ones. Returns the variables in the order chosen. Counts are kept per variable: a conjunct that
// loses the variable chosen keeps counting for its other variables, and completes its last one
// once only that is left, so a choice costs a pass over the variables and a step for each
// conjunct that reads the one chosen.
//
// The counts and the choice are written without branches on them: which conjunct completes and
// which variable scores best follow no pattern a branch predictor could learn. The choice is the
// largest of one key per variable, which costs no index kept beside it.
std::vector<std::uint32_t> greedy_order(std::int32_t n, std::vector<std::uint64_t> open) {
  const Occurrences occ = occurrences(n, open);
  auto only = [](std::uint64_t vars) -> std::int64_t {
    return static_cast<std::int64_t>((vars != 0) & ((vars & (vars - 1)) == 0));
  };
  // An empty conjunct counts for no variable: bit 63 stands in for its lowest.
  auto lowest = [](std::uint64_t vars) {
    return static_cast<std::size_t>(std::countr_zero(vars | (std::uint64_t{1} << 63)));
  };
  std::array<std::int64_t, 64> completes{};
  for (const std::uint64_t c : open) completes[lowest(c)] += only(c);
  // A variable's key: its score, completes * 4096 + touched, plus one, above six bits of its
  // index, inverted so that the lowest variable wins a tie. The best is then the largest key, and
  // a chosen variable's key, 0, is below every other.
  constexpr int kIndexBits = 6;
  constexpr std::int64_t kCompletes = std::int64_t{4096} << kIndexBits;
  constexpr std::int64_t kLastIndex = (std::int64_t{1} << kIndexBits) - 1;
  std::array<std::int64_t, 64> key{};
  for (std::size_t v = 0; v < static_cast<std::size_t>(n); ++v) {
    const std::int64_t touched = occ.first[v + 1] - occ.first[v];
    key[v] = ((completes[v] * 4096 + touched + 1) << kIndexBits) |
             (kLastIndex - static_cast<std::int64_t>(v));
  }
  std::vector<std::uint32_t> order;
  order.reserve(static_cast<std::size_t>(n));
  for (std::int32_t step = 0; step < n; ++step) {
    std::int64_t top = 0;
    for (std::size_t v = 0; v < static_cast<std::size_t>(n); ++v) top = std::max(top, key[v]);
    const auto best = static_cast<std::size_t>(kLastIndex - (top & kLastIndex));
    key[best] = 0;
    order.push_back(static_cast<std::uint32_t>(best));
    const std::uint64_t bit = std::uint64_t{1} << best;
    for (std::uint32_t k = occ.first[best]; k < occ.first[best + 1]; ++k) {
      std::uint64_t& c = open[occ.conjunct[k]];
      c &= ~bit;
      key[lowest(c)] += only(c) * kCompletes;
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

// A clause's literals renamed in one pass over its variables, so that how many are negated costs
// no branch.
void permute_literals(Conjunct& clause, const std::vector<std::uint32_t>& renamed) {
  std::uint64_t positive = 0;
  std::uint64_t negative = 0;
  for (std::uint64_t m = clause.positive | clause.negative; m != 0; m &= m - 1) {
    const auto v = static_cast<std::size_t>(std::countr_zero(m));
    const std::uint64_t to = std::uint64_t{1} << renamed[v];
    positive |= ((clause.positive >> v) & 1U) != 0 ? to : 0;
    negative |= ((clause.negative >> v) & 1U) != 0 ? to : 0;
  }
  clause.positive = positive;
  clause.negative = negative;
  clause.support = positive | negative;
}

bool analysable(const Program& program) {
  return !program.constant && program.variables <= 64 &&
         program.code.size() <= limits::kMaxAnalysedInstructions;
}

// A program written from its clauses is their "and": every "and" instruction is on the spine.
std::vector<Conjunct> conjuncts_of_clauses(const Program& program,
                                           std::vector<std::size_t>* spine) {
  if (spine != nullptr) {
    spine->clear();
    for (std::size_t i = 0; i < program.code.size(); ++i) {
      const Instruction& ins = program.code[i];
      if (ins.is_or == 0 && ins.is_copy == 0 && ins.is_xor == 0) spine->push_back(i);
    }
  }
  std::vector<Conjunct> conjuncts(program.clauses.size());
  for (std::size_t k = 0; k < conjuncts.size(); ++k) {
    const ClauseMasks& c = program.clauses[k];
    conjuncts[k].support = c.support();
    conjuncts[k].is_clause = true;
    conjuncts[k].positive = c.positive;
    conjuncts[k].negative = c.negative;
  }
  return conjuncts;
}

}  // namespace

// The first variables the greedy order chooses become the lanes, the lowest of the search order.
void renumber_variables(Program& program, std::vector<Conjunct>& conjuncts) {
  if (program.variables < 2) return;
  const std::int32_t n = program.variables;
  std::vector<std::uint64_t> supports;
  supports.reserve(conjuncts.size());
  for (const Conjunct& c : conjuncts) supports.push_back(c.support);
  const std::vector<std::uint32_t> order = greedy_order(n, std::move(supports));
  std::vector<std::uint32_t> renamed(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < order.size(); ++k) {
    renamed[order[k]] = static_cast<std::uint32_t>(n - 1) - static_cast<std::uint32_t>(k);
  }
  // A load from a clamped index and a select, not a branch: operands alternate between
  // variables and temporaries in no fixed pattern.
  const auto last = static_cast<std::uint32_t>(n - 1);
  auto rename = [&](std::uint32_t r) {
    const std::uint32_t to = renamed[std::min(r, last)];
    return r <= last ? to : r;
  };
  auto rename_code = [&](std::vector<Instruction>& code) {
    for (Instruction& ins : code) {
      ins.a = rename(ins.a);
      ins.b = rename(ins.b);
    }
  };
  rename_code(program.code);
  program.result = rename(program.result);
  program.clauses = {};  // found once: a later analysis finds them again in the code
  for (Conjunct& c : conjuncts) {
    c.result = rename(c.result);
    if (c.is_clause) {  // its masks are its code
      permute_literals(c, renamed);
      continue;
    }
    rename_code(c.code);
    c.support = permute_bits(c.support, renamed);
  }
}

std::vector<Conjunct> split_conjuncts(const Program& program, std::vector<std::size_t>* spine) {
  if (!analysable(program)) return {};
  if (!program.clauses.empty()) return conjuncts_of_clauses(program, spine);
  const Definitions defs = find_definitions(program);
  Split s = split(program, defs);
  if (spine != nullptr) *spine = std::move(s.spine);
  if (s.conjuncts.empty()) return {};  // shared: the owners no longer name conjuncts
  for (std::size_t i = 0; i < program.code.size(); ++i) {
    Conjunct* c = s.owner[i] != 0 ? &s.conjuncts[s.owner[i] - 1] : nullptr;
    if (c != nullptr && !c->is_clause) c->code.push_back(program.code[i]);
  }
  return std::move(s.conjuncts);
}

std::vector<Program> split_disjuncts(const Program& program) {
  if (program.constant || program.code.size() > limits::kMaxAnalysedInstructions) return {};
  // Most results are no disjunction: the instruction that writes the result last says so without
  // the analysis, unless it is a copy.
  std::size_t last = program.code.size();
  while (last > 0 && program.code[last - 1].a != program.result) --last;
  if (last == 0) return {};
  const Node root{static_cast<std::int32_t>(last - 1), program.result, program.result_negated};
  if (program.code[last - 1].is_copy == 0 && !joins(program, root, true)) return {};
  const Definitions defs = find_definitions(program);
  std::vector<Node> disjuncts;
  LiteralSet literals;
  walk_root(
      program, defs, true, [](const Node&) {},
      [&](const Node& n) {
        if (literals.insert(n)) disjuncts.push_back(n);  // x or x is x
      });
  if (disjuncts.size() < 2) return {};
  std::vector<std::uint32_t> stamp(program.code.size(), 0);
  std::vector<Program> out;
  std::size_t copied = 0;
  for (const Node& d : disjuncts) {
    const std::vector<std::size_t> own =
        cone(program, defs, d, stamp, static_cast<std::uint32_t>(out.size() + 1));
    copied += own.size();
    if (copied > 2 * program.code.size()) return {};  // shared cones copied over and over
    Program p;
    p.variables = program.variables;
    p.registers = program.registers;
    p.errors_per_evaluation = program.errors_per_evaluation;
    p.result = d.reg;
    p.result_negated = d.negated;
    p.code.reserve(own.size());
    for (std::size_t i : own) {
      p.code.push_back(program.code[i]);
      p.code.back().spine = 0;
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace satsweep
