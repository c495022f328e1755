// libFuzzer entry points of the telnet target; the target itself is in telnet_target.h, which
// the regression tests replay.
#include "fuzz/telnet_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return varnok_fuzz::RunChecked(varnok_fuzz::telnet_target::RunOne, data, size);
}
