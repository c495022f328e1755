// libFuzzer entry points of the dropfile target; the target itself is in dropfile_target.h, which
// the regression tests replay.
#include "fuzz/dropfile_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return varnok_fuzz::RunChecked(varnok_fuzz::dropfile_target::RunOne, data, size);
}
