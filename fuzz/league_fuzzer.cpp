// libFuzzer entry points of the league target; the target itself is in league_target.h,
// which the seed test replays.
#include "fuzz/league_target.h"

#include "fuzz/work_dir.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  varnok_fuzz::EnterWorkDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > varnok_fuzz::league_target::kMaxInput) return -1;
  return varnok_fuzz::RunChecked(varnok_fuzz::league_target::RunOne, data, size);
}
