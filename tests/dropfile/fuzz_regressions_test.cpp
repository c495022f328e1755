// The inputs the drop-file fuzz target once stopped on, replayed through the normal build
// (every reader, the write-back, and reading what was written back).
#include <gtest/gtest.h>

#include "fuzz/dropfile_target.h"
#include "fuzz/regressions.h"

namespace {

TEST(DropFileFuzzRegressions, KeptInputsReadAndWriteBack) {
  const auto kept = varnok_fuzz::Regressions(VARNOK_SOURCE_DIR, "dropfile");
  EXPECT_FALSE(kept.empty());
  for (const auto& r : kept) {
    EXPECT_EQ(varnok_fuzz::Replay(varnok_fuzz::dropfile_target::RunOne, r.bytes), "") << r.name;
  }
}

}  // namespace
