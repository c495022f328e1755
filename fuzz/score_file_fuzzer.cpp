// libFuzzer entry points of the score_file target; the target itself is in score_file_target.h,
// which the regression tests replay.
#include "fuzz/score_file_target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  varnok_fuzz::EnterWorkDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return varnok_fuzz::RunChecked(varnok_fuzz::score_file_target::RunOne, data, size);
}
