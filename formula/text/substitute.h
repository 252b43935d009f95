// Letters written over with the values bound to them, as every substitution does (evaluate.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace satsweep {

// `text` with every letter whose entry k in `entry` (see entry_of_letter) is an index into
// `values` written as the decimal value values[k]; every other character kept.
std::string substitute_entries(std::string_view text, const std::array<std::int32_t, 26>& entry,
                               const std::vector<std::int32_t>& values);

}  // namespace satsweep
