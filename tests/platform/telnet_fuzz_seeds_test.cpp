// The telnet fuzz target's seeds and kept inputs, replayed through the normal build: the
// decoders' invariants hold on the streams a telnet caller really sends.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/regressions.h"
#include "fuzz/telnet_target.h"

namespace {

TEST(TelnetFuzzTarget, SeedsAndKeptInputsHoldTheInvariants) {
  const std::vector<varnok_fuzz::Regression> inputs =
      varnok_fuzz::RegressionsAndSeeds(VARNOK_SOURCE_DIR, "telnet");
  EXPECT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    EXPECT_EQ(varnok_fuzz::Replay(varnok_fuzz::telnet_target::RunOne, input.bytes), "")
        << input.name;
  }
}

}  // namespace
