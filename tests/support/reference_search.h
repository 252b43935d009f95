// The search as the one-assignment path defines it: every complete assignment substituted into a
// fresh copy of the text and evaluated on its own, in search order, until one gives true. Slow and
// plain; the fast search is tested against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace satsweep {

// Same contract as search_assignments.
void reference_search_assignments(std::vector<std::int32_t> values, std::string text,
                                  std::int32_t current, std::int32_t last, bool& flag);

}  // namespace satsweep
