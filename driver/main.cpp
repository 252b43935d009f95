#include "driver/batch.h"

int main() {
  satsweep::ignore_broken_pipe();
  satsweep::run_batch();
  return 0;
}
