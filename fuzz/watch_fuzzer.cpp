// libFuzzer entry points of the watch target; the target itself is in watch_target.h,
// which the regression tests replay.
#include "fuzz/watch_target.h"

#include "fuzz/work_dir.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  varnok_fuzz::EnterWorkDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > varnok_fuzz::watch_target::kMaxInput) return -1;
  return varnok_fuzz::RunChecked(varnok_fuzz::watch_target::RunOne, data, size);
}
