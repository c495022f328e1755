// libFuzzer entry points of the input_line target; the target itself is in input_line_target.h,
// which the regression tests replay.
#include "fuzz/input_line_target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  varnok_fuzz::EnterWorkDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The caller's bytes must fit in the socket's buffer before the door reads any.
  if (size > varnok_fuzz::input_line_target::kMaxInput) return -1;
  return varnok_fuzz::RunChecked(varnok_fuzz::input_line_target::RunOne, data, size);
}
