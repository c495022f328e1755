// libFuzzer entry points of the config target; the target itself is in config_target.h, which
// the regression tests replay.
#include "fuzz/config_target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  varnok_fuzz::EnterWorkDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return varnok_fuzz::RunChecked(varnok_fuzz::config_target::RunOne, data, size);
}
