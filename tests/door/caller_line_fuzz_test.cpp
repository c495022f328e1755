// The caller_line fuzz target's seeds and kept inputs, replayed through the normal build:
// a door32 caller's telnet and UTF-8 through a real line, the ANSI detection and InputLine.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/caller_line_target.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/regressions.h"
#include "temp_dir.h"

namespace {

TEST(CallerLineFuzzTarget, SeedsAndKeptInputsHoldTheInvariants) {
  door_testing::TempDir dir;  // where an error trap's LINTEL.ERR would go
  const std::vector<varnok_fuzz::Regression> inputs =
      varnok_fuzz::RegressionsAndSeeds(VARNOK_SOURCE_DIR, "caller_line");
  EXPECT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    EXPECT_EQ(varnok_fuzz::Replay(varnok_fuzz::caller_line_target::RunOne, input.bytes), "")
        << input.name;
  }
}

}  // namespace
