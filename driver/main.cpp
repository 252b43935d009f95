#include "driver/batch.h"

int main() {
  satsweep::prepare_standard_streams();
  satsweep::run_batch();
  return 0;
}
