// The compiled program (program.cpp).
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
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace satsweep {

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

// A clause: an "or" of variables (bit v for variable v) and of negated variables.
struct ClauseMasks {
  std::uint64_t positive = 0;
  std::uint64_t negative = 0;
  std::uint64_t support() const { return positive | negative; }
};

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
  // When the program is an "and" of clauses written from them (clauses.h), the clauses, so that
  // the analysis of its root need not find them again; empty otherwise.
  std::vector<ClauseMasks> clauses;
};

// The variable that each letter stands for, or -1 when the letter is unbound (the evaluation then
// treats it as a character it does not know).
using LetterVariables = std::array<std::int32_t, 26>;

// Compiles a postfix text in which every free letter stands alone between non-digit, non-letter
// characters (as the conversion's output always does). Other characters are taken exactly as the
// stack evaluation takes them.
// Whether the compiler builds the text's structure on the way (structure.h) where it pays, or also
// where the plain sweep is cheap (for the tests of the structure itself).
enum class StructureUse { kWherePays, kEvenWhereCheap };

Program compile_program(std::string_view text, const LetterVariables& letter_variable,
                        std::int32_t variables, StructureUse use = StructureUse::kWherePays);

}  // namespace satsweep
