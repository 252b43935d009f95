// satsweep with the unpruned block search: the same batch loop, timing and report, with every
// assignment evaluated 512 at a time and no pruning in place of search_assignments. It writes no
// error lines, so only its verdicts and solving times compare with the program's.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/search_unpruned.h"
#include "driver/batch.h"

namespace {

void unpruned_search(std::vector<std::int32_t> /*values*/, std::string text,
                     std::int32_t /*current*/, std::int32_t /*last*/, bool& flag) {
  if (!flag) flag = satsweep::bench::search_unpruned(text);
}

}  // namespace

int main() {
  satsweep::prepare_standard_streams();
  satsweep::run_batch(unpruned_search);
  return 0;
}
