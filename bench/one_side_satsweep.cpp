// satsweep with one of its two searches alone once the first sweep's budget has run out: the
// sweep to its end, or the learning search from the start. The same batch loop, timing, report
// and error lines as the program; built twice, once for each side (SATSWEEP_ONE_SIDE), so that a
// run of each beside the program shows what taking turns costs against the better side alone.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/batch.h"
#include "formula/search.h"

namespace {

void one_side_search(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                     std::int32_t last, bool& flag) {
  satsweep::SearchOptions options;
  options.searches = satsweep::Searches::SATSWEEP_ONE_SIDE;
  satsweep::search_assignments_with(options, std::move(values), std::move(text), current, last,
                                    flag);
}

}  // namespace

int main() {
  satsweep::prepare_standard_streams();
  satsweep::run_batch(one_side_search);
  return 0;
}
