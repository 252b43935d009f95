// The search over assignments, one complete assignment at a time.

#include "formula/text/one_at_a_time.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formula/formula.h"
#include "runtime/error_line.h"

namespace satsweep {
namespace {

void search_level(std::vector<std::int32_t>& values, const std::string& text, std::int32_t current,
                  std::int32_t last, bool& flag) {
  if (flag) return;
  if (current > last) {
    std::string new_str = text;
    substitute_values(values, new_str);
    if (evaluate_postfix(std::move(new_str))) flag = true;
    return;
  }
  const auto k = static_cast<std::size_t>(current);
  values[k] = 0;
  search_level(values, text, current + 1, last, flag);
  values[k] = 1;
  search_level(values, text, current + 1, last, flag);
}

}  // namespace

void search_one_at_a_time(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                          std::int32_t last, bool& flag) {
  // Only entries that exist are enumerated, so the recursion is at most one level per entry.
  const auto size = static_cast<std::int64_t>(values.size());
  if (current < 0) current = 0;
  if (last >= size) last = static_cast<std::int32_t>(size - 1);
  search_level(values, text, current, last, flag);
  flush_error_lines();
}

}  // namespace satsweep
