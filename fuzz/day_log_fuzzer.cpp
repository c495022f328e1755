// libFuzzer entry points of the day_log target; the target itself is in day_log_target.h, which
// the regression tests replay.
#include "fuzz/day_log_target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  varnok_fuzz::EnterWorkDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return varnok_fuzz::RunChecked(varnok_fuzz::day_log_target::RunOne, data, size);
}
