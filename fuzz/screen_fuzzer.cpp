// libFuzzer entry points of the screen target; the target itself is in screen_target.h, which
// the regression tests replay.
#include "fuzz/screen_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return varnok_fuzz::RunChecked(varnok_fuzz::screen_target::RunOne, data, size);
}
