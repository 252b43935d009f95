/*
 * Prepares the standard streams first, then returns the batch's result as exit status.
 */
#include "driver/batch.h"

int main() {
  satsweep::prepare_standard_streams();
  return satsweep::run_batch();
}
