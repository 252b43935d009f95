#include "formula/program.h"

#include <utility>

namespace satsweep {
namespace {

// A stack slot while compiling: a known value, or a register holding 0 or 1 in every lane.
struct Slot {
  bool is_constant;
  std::int8_t value;  // when constant: the signed byte the evaluator would hold
  std::uint32_t reg;  // when not constant
};

constexpr Slot constant_slot(std::int32_t v) {
  return {true, static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF)), 0};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The evaluator reads a whole run of digits at a "0" or "1" and keeps the low byte.
std::int32_t read_number(std::string_view text, std::size_t pos) {
  unsigned value = 0;
  for (; pos < text.size() && is_digit(text[pos]); ++pos) {
    value = (value * 10U + static_cast<unsigned>(text[pos] - '0')) & 0xFFU;
  }
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

class Compiler {
 public:
  explicit Compiler(std::int32_t variables) {
    program_.variables = variables;
    next_register_ = static_cast<std::uint32_t>(variables);
  }

  void operand(Slot s) { push(s); }
  // A character the evaluator does not know pushes the result of the operator applied last.
  void unknown() {
    ++program_.errors_per_evaluation;
    push(last_result_);
  }
  // Returns false when the operator finds too few operands, which ends every evaluation.
  bool unary_not();
  bool binary(Op op);
  Program finish();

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
  void retain(Slot s) {
    if (!s.is_constant && is_temporary(s.reg)) ++uses_[s.reg - first_temporary()];
  }
  void release(Slot s);
  void set_result(Slot s) {
    retain(s);
    release(last_result_);
    last_result_ = s;
    push(s);
  }
  Slot emit(Op op, Slot a, Slot b);
  std::uint32_t first_temporary() const { return static_cast<std::uint32_t>(program_.variables); }
  bool is_temporary(std::uint32_t r) const { return r >= first_temporary(); }
  void drop_dead_code();

  Program program_;
  std::vector<Slot> stack_;
  std::vector<std::uint32_t> uses_;  // references to each temporary from the stack and last result
  std::vector<std::uint32_t> free_;  // temporaries nothing refers to
  std::uint32_t next_register_ = 0;
  Slot last_result_ = constant_slot(0);
};

void Compiler::release(Slot s) {
  if (s.is_constant || !is_temporary(s.reg)) return;
  if (--uses_[s.reg - first_temporary()] == 0) free_.push_back(s.reg);
}

Slot Compiler::emit(Op op, Slot a, Slot b) {
  std::uint32_t dst;
  if (!free_.empty()) {
    dst = free_.back();
    free_.pop_back();
  } else {
    dst = next_register_++;
    uses_.push_back(0);
  }
  program_.code.push_back({op, false, dst, a.reg, b.reg});
  return {false, 0, dst};
}

bool Compiler::unary_not() {
  if (stack_.empty()) return false;
  const Slot v = pop();
  const Slot r = v.is_constant ? constant_slot(v.value == 1 ? 0 : 1) : emit(Op::kNot, v, v);
  release(v);
  set_result(r);
  return true;
}

// Folding follows the evaluator: "*" is 1 when both operands are non-zero, "+" when either is.
bool Compiler::binary(Op op) {
  if (stack_.size() < 2) return false;
  const Slot right = pop();
  const Slot left = pop();
  Slot r;
  if (left.is_constant && right.is_constant) {
    const bool l = left.value != 0, rt = right.value != 0;
    r = constant_slot(op == Op::kAnd ? (l && rt) : (l || rt));
  } else if (left.is_constant || right.is_constant) {
    const Slot c = left.is_constant ? left : right;
    const Slot other = left.is_constant ? right : left;
    const bool absorbs = (op == Op::kAnd) ? c.value == 0 : c.value != 0;
    r = absorbs ? constant_slot(op == Op::kAnd ? 0 : 1) : other;
  } else {
    r = emit(op, left, right);
  }
  // The result is retained before the operands are released, so a register passed through
  // unchanged is not freed in between.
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
    if (!live[ins.dst]) continue;
    live[ins.dst] = false;
    live[ins.a] = true;
    if (ins.op != Op::kNot) live[ins.b] = true;
    code[--kept] = ins;
  }
  code.erase(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(kept));
  code.shrink_to_fit();
}

Program Compiler::finish() {
  program_.registers = next_register_;
  if (stack_.empty() || stack_.back().is_constant) {
    program_.constant = true;
    program_.constant_result = !stack_.empty() && stack_.back().value != 0;
    program_.code.clear();
    program_.code.shrink_to_fit();
  } else {
    program_.result = stack_.back().reg;
    drop_dead_code();
  }
  return std::move(program_);
}

Program always_false(Program p) {
  p.constant = true;
  p.constant_result = false;
  p.code.clear();
  p.code.shrink_to_fit();
  return p;
}

}  // namespace

Program compile_program(std::string_view text, const LetterVariables& letter_variable,
                        std::int32_t variables) {
  Compiler c(variables);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ' ') continue;
    if (ch == '0' || ch == '1') {
      c.operand(constant_slot(read_number(text, i)));
    } else if (ch >= 'a' && ch <= 'z' && letter_variable[static_cast<std::size_t>(ch - 'a')] >= 0) {
      const auto v = static_cast<std::uint32_t>(letter_variable[static_cast<std::size_t>(ch - 'a')]);
      c.operand({false, 0, v});
    } else if (ch == '!' || ch == '*' || ch == '+') {
      const bool ok = ch == '!' ? c.unary_not() : c.binary(ch == '*' ? Op::kAnd : Op::kOr);
      if (!ok) {
        Program p = c.finish();
        ++p.errors_per_evaluation;
        return always_false(std::move(p));
      }
    } else {
      c.unknown();
    }
  }
  return c.finish();
}

}  // namespace satsweep
