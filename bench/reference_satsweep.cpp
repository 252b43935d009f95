// satsweep with the one-assignment-at-a-time search: the same batch loop, timing and report,
// with reference_search_assignments in place of search_assignments. Whole-run comparisons put
// the fast program beside it on the same input.

#include "driver/batch.h"
#include "tests/support/reference_search.h"

int main() {
  satsweep::prepare_standard_streams();
  return satsweep::run_batch(satsweep::reference_search_assignments);
}
