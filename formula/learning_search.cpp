// Until clause learning is in place, the sweep without a budget.

#include "formula/search.h"

namespace satsweep {

SearchOutcome learning_search(const Program& program, bool first_true) {
  Program copy = program;
  return search_program(copy, first_true, SearchOptions{0, UINT64_MAX, -1});
}

}  // namespace satsweep
