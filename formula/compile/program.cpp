#include "formula/compile/program.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/compile/clauses.h"
#include "formula/compile/structure.h"
#include "formula/text/characters.h"
#include "runtime/limits.h"

namespace satsweep {
namespace {

// A stack slot while compiling: a known value, or a register or node of the structure (negated or
// not) holding 0 or 1 in every lane. Four bytes, since a text of operands alone keeps all of them
// on the stack.
struct Slot {
  std::uint32_t payload : 30;  // the register or node, or the constant's byte
  std::uint32_t is_constant : 1;
  std::uint32_t negated : 1;

  std::int8_t value() const {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(payload & 0xFFU));
  }
};

Slot constant_slot(std::int32_t v) { return {static_cast<std::uint32_t>(v) & 0xFFU, 1, 0}; }
Slot register_slot(std::uint32_t reg, bool negated) { return {reg, 0, negated ? 1U : 0U}; }

// Folds constants and follows the evaluator's stack. Below the size limit of the structure, an
// operation on two values that are not constants makes a node of the structure, and the program
// is written from it at the end; above it, each makes its instructions at once.
class Compiler {
 public:
  // Every binary operator costs one instruction or two, so the code never grows by copying. What
  // is reserved and never written takes address space only, not memory.
  // The stack is reserved for every token that pushes, so that a text of operands alone does not
  // hold the stack twice while it doubles.
  Compiler(std::int32_t variables, std::size_t binary_operators, std::size_t pushes,
           bool build_structure) {
    program_.variables = variables;
    stack_.reserve(pushes);
    next_register_ = static_cast<std::uint32_t>(variables);
    if (build_structure) {
      structure_.emplace(variables, binary_operators);
    } else {
      program_.code.reserve(2 * binary_operators);
    }
  }

  void operand(Slot s) { push(s); }
  // A character the evaluator does not know pushes the result of the operator applied last.
  void unknown() {
    ++program_.errors_per_evaluation;
    push(last_result_);
  }
  // Both return false when the operator finds too few operands, which ends every evaluation.
  bool unary_not();
  bool binary(Meaning meaning);
  bool out_of_registers() const { return next_register_ >= kMaxRegisters; }
  bool out_of_nodes() const { return structure_ && structure_->overflowed(); }
  Program finish();
  Program always_false();

 private:
  void push(Slot s) {
    retain(s);
    stack_.push_back(s);
  }
  Slot pop() {
    Slot s = stack_.back();
    stack_.pop_back();
    return s;  // the caller releases it
  }
  // Nodes of the structure are not registers: nothing to count.
  bool is_temporary(Slot s) const {
    return !structure_ && s.is_constant == 0 && s.payload >= first_temporary();
  }
  void retain(Slot s) {
    if (is_temporary(s)) ++uses_[s.payload - first_temporary()];
  }
  void release(Slot s) {
    if (is_temporary(s) && --uses_[s.payload - first_temporary()] == 0) free_.push_back(s.payload);
  }
  // The operator's result becomes what an unknown character pushes; it is pushed itself.
  void set_result(Slot s) {
    retain(s);
    release(last_result_);
    last_result_ = s;
    push(s);
  }
  Slot emit(bool is_or, Slot left, Slot right);
  Slot node(bool is_or, Slot left, Slot right);
  std::uint32_t fresh_register();
  bool read_last_time(Slot s, Slot left, Slot right) const;
  std::uint32_t first_temporary() const { return static_cast<std::uint32_t>(program_.variables); }
  void drop_dead_code();

  Program program_;
  std::optional<StructureBuilder> structure_;
  std::vector<Slot> stack_;
  std::vector<std::uint32_t> uses_;  // references to each temporary from the stack and last result
  std::vector<std::uint32_t> free_;  // temporaries nothing refers to
  std::uint32_t next_register_ = 0;
  Slot last_result_ = constant_slot(0);
};

std::uint32_t Compiler::fresh_register() {
  if (!free_.empty()) {
    const std::uint32_t r = free_.back();
    free_.pop_back();
    return r;
  }
  uses_.push_back(0);
  return next_register_++;
}

// A temporary may take the result when nothing reads it after this operation: its only
// references are the operands being consumed and the last result, which this operation replaces.
bool Compiler::read_last_time(Slot s, Slot left, Slot right) const {
  // An operation never writes over its second operand, so x op x is copied first.
  if (!is_temporary(s) ||
      (left.is_constant == 0 && right.is_constant == 0 && left.payload == right.payload)) {
    return false;
  }
  auto refers = [&s](Slot o) { return o.is_constant == 0 && o.payload == s.payload ? 1U : 0U; };
  const std::uint32_t consumed = refers(left) + refers(right) + refers(last_result_);
  return uses_[s.payload - first_temporary()] == consumed;
}

Slot Compiler::emit(bool is_or, Slot left, Slot right) {
  const std::uint32_t op = is_or ? 1U : 0U;
  // "and" and "or" commute, so either operand may be the one overwritten.
  if (read_last_time(right, left, right) && !read_last_time(left, left, right)) {
    std::swap(left, right);
  }
  std::uint32_t dst = left.payload;
  if (!read_last_time(left, left, right)) {
    dst = fresh_register();
    program_.code.push_back({dst, 0, 0, left.negated, 0, left.payload, 1, 0, 0});
    left = register_slot(dst, false);
  }
  program_.code.push_back({dst, op, left.negated, right.negated, 0, right.payload, 0, 0, 0});
  return register_slot(dst, false);
}

Slot Compiler::node(bool is_or, Slot left, Slot right) {
  auto ref = [](Slot s) { return (NodeRef{s.payload} << 1) | s.negated; };
  const NodeRef r =
      is_or ? structure_->or_of(ref(left), ref(right)) : structure_->and_of(ref(left), ref(right));
  if (r == kFalseRef || r == kTrueRef) return constant_slot(r == kTrueRef ? 1 : 0);
  return register_slot(r >> 1, (r & 1U) != 0);
}

// The evaluator's "!" gives 0 for the value 1 and 1 for anything else.
bool Compiler::unary_not() {
  if (stack_.empty()) return false;
  const Slot v = pop();
  const Slot r = v.is_constant != 0 ? constant_slot(v.value() == 1 ? 0 : 1)
                                    : register_slot(v.payload, v.negated == 0);
  retain(r);
  release(v);
  set_result(r);
  release(r);
  return true;
}

// Folding follows the evaluator: "*" is 1 when both operands are non-zero, "+" when either is.
bool Compiler::binary(Meaning meaning) {
  const bool is_or = meaning == Meaning::kOr;
  if (stack_.size() < 2) return false;
  const Slot right = pop();
  const Slot left = pop();
  Slot r;
  if (left.is_constant != 0 && right.is_constant != 0) {
    const bool l = left.value() != 0, rt = right.value() != 0;
    r = constant_slot(apply_binary(meaning, l, rt) ? 1 : 0);
  } else if (left.is_constant != 0 || right.is_constant != 0) {
    const Slot c = left.is_constant != 0 ? left : right;
    const Slot other = left.is_constant != 0 ? right : left;
    const bool absorbs = is_or ? c.value() != 0 : c.value() == 0;
    r = absorbs ? constant_slot(is_or ? 1 : 0) : other;
  } else {
    r = structure_ ? node(is_or, left, right) : emit(is_or, left, right);
  }
  // Retained before the operands are released, so a register passed through is not freed.
  retain(r);
  release(left);
  release(right);
  set_result(r);
  release(r);
  return true;
}

// Registers are reused, so liveness is tracked per register walking backwards: an instruction is
// kept only when its destination is read later (or is the result) before being overwritten.
void Compiler::drop_dead_code() {
  std::vector<bool> live(next_register_, false);
  live[program_.result] = true;
  std::vector<Instruction>& code = program_.code;
  std::size_t kept = code.size();
  for (std::size_t i = code.size(); i-- > 0;) {
    const Instruction ins = code[i];
    if (!live[ins.a]) continue;
    live[ins.a] = ins.is_copy == 0;  // an operation reads the register it writes
    live[ins.b] = true;
    code[--kept] = ins;
  }
  code.erase(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(kept));
  if (code.size() < kept) code.shrink_to_fit();  // most of the code was dead
}

Program Compiler::finish() {
  program_.registers = next_register_;
  if (stack_.empty() || stack_.back().is_constant != 0) {
    program_.constant = true;
    program_.constant_result = !stack_.empty() && stack_.back().value() != 0;
    program_.code = {};
  } else if (structure_) {
    const NodeRef root = (NodeRef{stack_.back().payload} << 1) | stack_.back().negated;
    stack_ = {};
    compile_structure(*structure_, root, program_);
  } else {
    program_.result = stack_.back().payload;
    program_.result_negated = stack_.back().negated != 0;
    stack_ = {};
    drop_dead_code();
  }
  return std::move(program_);
}

Program Compiler::always_false() {
  ++program_.errors_per_evaluation;  // the operator that found too few operands
  program_.constant = true;
  program_.constant_result = false;
  program_.code = {};
  return std::move(program_);
}

// Operators and operands of a text, counted before it is compiled.
struct TextCounts {
  std::size_t binary_operators = 0;
  std::size_t pushes = 0;  // operands and unknown characters; "!" pops what it pushes
};

TextCounts count_tokens(std::string_view text) {
  TextCounts counts;
  for (char ch : text) {
    const std::uint8_t operands = operator_of(ch).operands;
    counts.binary_operators += operands == 2 ? 1 : 0;
    counts.pushes += (operands == 0 && ch != ' ') ? 1 : 0;
  }
  return counts;
}

// The text compiled in one pass, or nothing when its structure overflowed.
std::optional<Program> compile_text(std::string_view text, const LetterVariables& letter_variable,
                                    std::int32_t variables, const TextCounts& counts,
                                    bool build_structure) {
  Compiler c(variables, counts.binary_operators, counts.pushes, build_structure);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const std::int32_t var = entry_of_letter(letter_variable, ch);
    if (ch == ' ') continue;
    if (ch == '0' || ch == '1') {
      c.operand(constant_slot(read_number(text, i)));
    } else if (var >= 0) {
      c.operand(register_slot(static_cast<std::uint32_t>(var), false));
    } else if (const Operator& op = operator_of(ch); op.operands != 0) {
      if (!(op.operands == 1 ? c.unary_not() : c.binary(op.meaning))) return c.always_false();
      if (c.out_of_nodes()) return std::nullopt;
      if (c.out_of_registers()) {
        Program p;
        p.too_large = true;
        return p;
      }
    } else {
      c.unknown();
    }
  }
  return c.finish();
}

}  // namespace

Program compile_program(std::string_view text, const LetterVariables& letter_variable,
                        std::int32_t variables, StructureUse use) {
  // The program written straight from a plain CNF is the one the compiler would write, up to
  // the order of its clauses and literals, and costs a fraction as much to build.
  std::vector<ClauseMasks> clauses;
  const bool cnf = read_plain_cnf(text, letter_variable, clauses, limits::kMaxAnalysedInstructions);
  if (cnf && clauses.size() >= 2) return program_of_clauses(std::move(clauses), variables);
  const TextCounts counts = count_tokens(text);
  const bool build_structure = structure_pays(counts.binary_operators, counts.pushes, variables,
                                              use == StructureUse::kEvenWhereCheap) &&
                               !cnf;
  if (build_structure) {
    if (auto program = compile_text(text, letter_variable, variables, counts, true)) {
      return std::move(*program);
    }
  }
  return *compile_text(text, letter_variable, variables, counts, false);
}

}  // namespace satsweep
