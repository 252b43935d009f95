// The reference that the fast search is tested against: the plain search, which substitutes every
// complete assignment into a fresh copy of the text and evaluates it on its own, in search order,
// until one gives true.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formula/text/one_at_a_time.h"

namespace satsweep {

// Same contract as search_assignments.
inline void reference_search_assignments(std::vector<std::int32_t> values, std::string text,
                                         std::int32_t current, std::int32_t last, bool& flag) {
  search_one_at_a_time(std::move(values), std::move(text), current, last, flag);
}

}  // namespace satsweep
