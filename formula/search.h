// The search's internal index: what lies below search_assignments (formula.h), one section per
// source file.
//
//   program.cpp         the text compiled once into a flat program of word-wide instructions
//   structure.cpp       on the way, the text's structure in canonical form
//   conjuncts.cpp       the program's result seen as a conjunction or a disjunction
//   search.cpp          search_assignments, and which search decides a program
//   block_search.cpp    a compiled program searched block by block, pruned on three-valued
//                       evaluation of partial assignments
//   conjunct_search.cpp the same walk for a conjunction, conjunct by conjunct
//   learning_search.cpp a program searched by clause learning, for what the sweep cannot prune
//   small_search.cpp    texts over at most six variables, evaluated straight from the text
//   search_one_at_a_time.cpp   substitution and evaluation of every assignment in turn
//   block_eval.h, block_registers.h, lanes.h   the block interpreter, its registers and lanes
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satsweep {

// --- program.cpp: the compiled program -----------------------------------------------------
//
// A postfix text compiled once into a flat program of word-wide instructions.
//
// The program mirrors the stack evaluation of the text character by character, but does it once
// for all assignments: every stack slot holds either a constant (folded at compile time) or a
// register, possibly negated: "!" costs no instruction, it flips the slot's negation, which the
// instruction that reads the slot applies. Registers 0..variables-1 hold the free variables; the
// rest are temporaries, reused as soon as nothing on the stack refers to them, so the register
// count follows the number of live intermediate results, not the length of the text.
// Instructions that cannot reach the result are dropped.

inline constexpr int kRegisterBits = 28;  // the width of an instruction's register fields
inline constexpr std::uint32_t kMaxRegisters = 1U << kRegisterBits;

// Eight bytes, since a long line compiles to about one instruction per "+" or "*". An operation
// writes its result over its first operand: a = (a ^ negate_a) op (b ^ negate_b), op "and" or
// "or"; the compiler picks as first operand a temporary that is read for the last time, and
// copies otherwise. A copy sets a = b ^ negate_b; an xor sets a = (a ^ negate_a) ^ (b ^ negate_b).
// A `spine` instruction is an "and" whose value bounds the result from above: every lane it makes
// false is false in the result.
struct Instruction {
  std::uint32_t a : kRegisterBits;
  std::uint32_t is_or : 1;
  std::uint32_t negate_a : 1;
  std::uint32_t negate_b : 1;
  std::uint32_t spine : 1;
  std::uint32_t b : kRegisterBits;
  std::uint32_t is_copy : 1;
  std::uint32_t is_xor : 1;
  std::uint32_t unused : 2;
};
static_assert(sizeof(Instruction) == 8);

// Every register below kMaxRegisters, and none above, fits in both operand fields.
constexpr bool names_register(std::uint32_t r) {
  Instruction i{};
  i.a = r;  // a field too narrow keeps only the low bits
  i.b = i.a;
  return i.a == r && i.b == r;
}
static_assert(names_register(kMaxRegisters - 1) && !names_register(kMaxRegisters));

struct Program {
  std::int32_t variables = 0;   // free variables, variable 0 the most significant
  std::uint32_t registers = 0;  // variables plus temporaries
  std::vector<Instruction> code;
  // Error lines one evaluation writes (unknown characters, an operand-short operator).
  std::uint64_t errors_per_evaluation = 0;
  // Every evaluation gives the same truth value: an operand-short operator, the empty text, or a
  // result folded to a constant. Then `code` is empty and `constant_result` is that value.
  bool constant = false;
  bool constant_result = false;
  std::uint32_t result = 0;  // register of the result when not constant
  bool result_negated = false;
  // The text needs more registers than an instruction can name; nothing else is set.
  bool too_large = false;
};

// The variable that each letter stands for, or -1 when the letter is unbound (the evaluation then
// treats it as a character it does not know).
using LetterVariables = std::array<std::int32_t, 26>;

// Compiles a postfix text in which every free letter stands alone between non-digit, non-letter
// characters (as the conversion's output always does). Other characters are taken exactly as the
// stack evaluation takes them.
Program compile_program(std::string_view text, const LetterVariables& letter_variable,
                        std::int32_t variables);

// --- structure.cpp: the text's structure, hashed, put in canonical form and compiled ---------
//
// Below a size limit the compiler builds the text's structure instead of instructions: an
// "and"-inverter graph in which "or" is "not (not x and not y)", so that negations sit on the
// edges and De Morgan rewrites meet. Identical "and"s of the same two operands (in either order)
// are one node; x*x and x*!x fold. compile_structure then flattens chains of "and" into sorted
// sets, recognises exclusive or in the shapes it is written in, shares what is equal and folds
// what is constant, and writes the flat program.

// A node reference: the node's number times two, plus one when it is read negated. Nodes 0 to
// variables-1 are the variables.
using NodeRef = std::uint32_t;
inline constexpr NodeRef kFalseRef = 0xFFFFFFFEU;
inline constexpr NodeRef kTrueRef = kFalseRef ^ 1U;

class StructureBuilder {
 public:
  StructureBuilder(std::int32_t variables, std::size_t binary_operators);
  // x and y, or a constant reference when that folds.
  NodeRef and_of(NodeRef x, NodeRef y);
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
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> table_;  // open addressing: 1 + the index into nodes_, or 0
};

// Whether the structure of a text with this many binary operators and operands (every token that
// pushes a value) is built. Beyond 2^18 operators, or as many operands, the program is written
// straight from the text, since the structure's tables would cost more memory than the bound a
// line may take. Below 12 variables the sweep evaluates at most eight blocks, which costs less
// than hashing a long text: there only texts of at most 4096 binary operators (a few
// microseconds of hashing) are built.
inline constexpr std::size_t kMaxStructureOperators = std::size_t{1} << 18;
inline bool structure_pays(std::size_t binary_operators, std::size_t operands,
                           std::int32_t variables) {
  return binary_operators <= kMaxStructureOperators && operands <= kMaxStructureOperators + 1 &&
         (variables >= 12 || binary_operators <= 4096);
}

// Writes the instructions of `root` into `program` (whose variables, error count and flags the
// compiler has set), or marks it constant.
void compile_structure(const StructureBuilder& structure, NodeRef root, Program& program);

// --- conjuncts.cpp: the result seen as a conjunction or a disjunction --------------------

// A conjunct of the result with the instructions that compute it (in program order), the
// register that holds it afterwards (negated when `negated`) and the variables it depends on
// (bit v for variable v). A clause, an "or" of variables and negated variables, has its literals
// as two masks instead of instructions.
struct Conjunct {
  std::vector<Instruction> code;
  std::uint32_t result = 0;
  bool negated = false;
  std::uint64_t support = 0;
  bool is_clause = false;
  std::uint64_t positive = 0;
  std::uint64_t negative = 0;
};

// The conjuncts of the result (one when the result is no "and" of several); "not (x or y)" is
// the "and" of "not x" and "not y". Empty when the program has more than 64 variables, is too
// large for the analysis to pay, or has conjuncts that share instructions. `spine`, when given,
// receives the "and" instructions at the root that bound the result, conjuncts shared or not.
std::vector<Conjunct> split_conjuncts(const Program& program,
                                      std::vector<std::size_t>* spine = nullptr);

// Renumbers the variables of a program and of its conjuncts so that the conjuncts are decided as
// early as possible in the search order: the lowest variables (the block's lanes) and then the
// first high ones cover as many conjuncts as a greedy choice can. That changes which assignment
// is found first, so it is only for a search that needs the verdict alone.
void renumber_variables(Program& program, std::vector<Conjunct>& conjuncts);

// The disjuncts of the result, each its own program over the same variables (its instructions,
// in program order): the result is true exactly where one of them is; "not (x and y)" is the "or"
// of "not x" and "not y". Empty when the result is no "or" of several, or when the disjuncts
// share so much that copying them would cost more than the program.
std::vector<Program> split_disjuncts(const Program& program);

// --- the searches ----------------------------------------------------------------------

struct SearchOutcome {
  bool found = false;
  // Assignments the one-at-a-time search evaluates: up to and including the first true one, or
  // all of them. Exact only when the search was asked for the first true assignment.
  std::uint64_t evaluations = 0;
};

// What the searches may spend, and the tests' seam into how they run.
// The subtree of the walk whose first `bits` high variables (variable 0 the most significant
// bit of `prefix`) hold the bits of `prefix`; `bits` at most the number of high variables. A
// search of a slice counts its evaluations from the slice's first assignment, so the slices of
// one prefix length, taken in order of their prefixes, add up to the whole walk.
struct SweepSlice {
  std::int32_t bits = 0;
  std::uint64_t prefix = 0;
  bool value(std::int32_t v) const { return ((prefix >> (bits - 1 - v)) & 1U) != 0; }
};

struct SearchOptions {
  // Words of lanes per block: 1, 2, 4 or 8; 0 lets the search choose from the program.
  std::size_t words = 0;
  // Instruction-words the sweep may evaluate before it hands the program to the learning search;
  // 0 lets the search choose (see search.cpp).
  std::uint64_t budget = 0;
  // The depth of the walk from which subtrees are swept block by block; -1 lets the walk judge
  // where pruning stops paying.
  std::int32_t floor_from = -1;
  // The time the learning search may take once the budget has run out, after which the sweep
  // runs to the end; 0 lets the search choose (see search.cpp).
  std::chrono::nanoseconds learning_time{0};
  // The part of the walk to search, for a search shared among threads (shared_search.cpp).
  SweepSlice slice;
};

// Searches every assignment of the program's variables. With `first_true` the outcome counts the
// evaluations exactly; without it the search only settles whether some assignment is true and may
// stop at any true one (and may renumber the program's variables to get there sooner).
SearchOutcome search_program(Program& program, bool first_true, const SearchOptions& options = {});

// The work the sweep spends, in instruction-words evaluated; `left` runs down to 0. A search
// shared among threads is cancelled through `cancel`: once another thread sets it, the budget
// runs out at the next node or block.
struct SweepBudget {
  std::uint64_t left = UINT64_MAX;
  const std::atomic<bool>* cancel = nullptr;
  bool exhausted() const { return left == 0; }
  void spend(std::uint64_t words) {
    left = words < left ? left - words : 0;
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) left = 0;
  }
};

// The words per block that the sweep of `program` uses.
std::size_t block_words(const Program& program, const SearchOptions& options);

// The sweep: the program searched block by block (or, for `conjuncts` of two or more, conjunct by
// conjunct) at the width and floor that `options` set, within `budget`. Nothing when the budget
// ran out first.
std::optional<SearchOutcome> block_search(const Program& program,
                                          const std::vector<Conjunct>& conjuncts, bool first_true,
                                          const SearchOptions& options, SweepBudget& budget);

struct SmallOutcome {
  SearchOutcome outcome;  // with exact evaluations
  std::uint64_t errors_per_evaluation = 0;
};

// The search for a text over at most six free variables, in one pass and without allocating.
// False, with nothing done, when the text is not one it takes (see small_search.cpp).
bool small_search(const std::string& text, const LetterVariables& letter_variable,
                  std::int32_t variables, SmallOutcome& out);

// The plain search: every complete assignment substituted into a copy of the text and evaluated
// on its own. Same contract as search_assignments.
void search_one_at_a_time(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                          std::int32_t last, bool& flag);

// a * b, or the largest value when it does not fit.
inline std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  return (b != 0 && a > UINT64_MAX / b) ? UINT64_MAX : a * b;
}

// 2^k, or the largest value when it does not fit.
inline std::uint64_t saturating_power_of_two(std::int64_t k) {
  return k >= 64 ? UINT64_MAX : std::uint64_t{1} << k;
}

// --- conjunct_search.cpp -----------------------------------------------------------------

// Same outcome as the plain block search over `program`, whose result is the "and" of
// `conjuncts` (at least two), with exact evaluations: it accepts whole blocks only, so it finds
// the first true assignment whether or not that is asked for. Blocks hold W words of lanes.
// Nothing when the budget ran out first.
// `options` gives the floor and the slice.
template <std::size_t W>
std::optional<SearchOutcome> conjunct_search(const Program& program,
                                             const std::vector<Conjunct>& conjuncts,
                                             const SearchOptions& options, SweepBudget& budget);

// --- shared_search.cpp: one program's search shared with idle threads ----------------------

class SharedWork;

// Whether the sweep of `program` can be cut into slices for several threads: enough high
// variables, and registers small enough to be built once per slice.
bool worth_sharing(const Program& program, const SearchOptions& options);

// The same outcome as the sweep of `program` (block_search without a budget) or the learning
// search: the sweep cut into slices of its first high variables and the learning search (given
// `learning_time`) beside it, run as the tasks of one offer on `work`; the first to settle the
// outcome cancels the rest.
SearchOutcome shared_search(const Program& program, const std::vector<Conjunct>& conjuncts,
                            bool first_true, const SearchOptions& options, SharedWork& work,
                            std::chrono::nanoseconds learning_time);

// --- learning_search.cpp: CDCL over a Tseitin encoding of the program ---

// Decides a program (not too_large) by clause learning. `found` is exact. With `first_true`,
// evaluations is exact too: 1 + the index of the first true assignment in search order, or
// 2^variables (saturated) when none is true, from at most variables + 1 solver calls; without it
// it is 1 + the index of some true assignment. The variables are never renumbered. When `cancel`
// is given and becomes true, the search stops soon and its outcome means nothing.
SearchOutcome learning_search(const Program& program, bool first_true,
                              const std::atomic<bool>* cancel = nullptr);

// The learning search given `limit` of time: its outcome, or nothing when the time ran out first
// (or `cancel`, when given, became true).
std::optional<SearchOutcome> learning_search_for(const Program& program, bool first_true,
                                                 std::chrono::nanoseconds limit,
                                                 const std::atomic<bool>* cancel = nullptr);

}  // namespace satsweep
