// A formula line compiled the way the engine compiles it: converted to postfix, its distinct
// letters numbered in alphabetical order, then compiled into a register program.
#pragma once

#include <string>
#include <string_view>

#include "formula/compile/program.h"
#include "formula/formula.h"
#include "formula/text/characters.h"

namespace satsweep::test {

// The program of a text already in postfix.
inline Program compile_postfix(std::string_view postfix) {
  const LetterRanks ranks = rank_letters(postfix);
  return compile_program(postfix, ranks.rank, ranks.count, StructureUse::kEvenWhereCheap);
}

// The program of a line as it is read from the input.
inline Program compile_line(const std::string& line) {
  return compile_postfix(infix_to_postfix(line));
}

}  // namespace satsweep::test
