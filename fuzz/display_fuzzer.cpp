// libFuzzer entry points of the display target; the target itself is in display_target.h,
// which the regression tests replay.
#include "fuzz/display_target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  varnok_fuzz::EnterWorkDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return varnok_fuzz::RunChecked(varnok_fuzz::display_target::RunOne, data, size);
}
