// The plain search: every complete assignment substituted into a copy of the text and evaluated
// on its own (one_at_a_time.cpp). The reference every other search gives the same outcome as.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace satsweep {

// Same contract as search_assignments (formula.h).
void search_one_at_a_time(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                          std::int32_t last, bool& flag);

}  // namespace satsweep
