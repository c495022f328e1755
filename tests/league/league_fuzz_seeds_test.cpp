// The league fuzz target's seeds and kept inputs, replayed through the normal build: the
// readers' invariants hold on the packets and files the league really writes.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/league_target.h"
#include "fuzz/regressions.h"

namespace {

TEST(LeagueFuzzTarget, SeedsAndKeptInputsHoldTheInvariants) {
  const std::vector<varnok_fuzz::Regression> inputs =
      varnok_fuzz::RegressionsAndSeeds(VARNOK_SOURCE_DIR, "league");
  EXPECT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    EXPECT_EQ(varnok_fuzz::Replay(varnok_fuzz::league_target::RunOne, input.bytes), "")
        << input.name;
  }
}

}  // namespace
