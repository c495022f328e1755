// The league fuzz target's seeds and kept inputs, replayed through the normal build: the
// readers' invariants hold on the packets and files the league really writes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/league_target.h"
#include "fuzz/regressions.h"

namespace {

TEST(LeagueFuzzTarget, SeedsAndKeptInputsHoldTheInvariants) {
  const std::vector<varnok_fuzz::Regression> inputs =
      varnok_fuzz::RegressionsAndSeeds(VARNOK_SOURCE_DIR, "league");
  EXPECT_FALSE(inputs.empty());
  // The target's folder cases work below the current directory: a directory of its own.
  const std::filesystem::path home = std::filesystem::current_path();
  std::string dir = (std::filesystem::temp_directory_path() / "varnok-league-fuzz-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::filesystem::current_path(dir);
  for (const auto& input : inputs) {
    EXPECT_EQ(varnok_fuzz::Replay(varnok_fuzz::league_target::RunOne, input.bytes), "")
        << input.name;
  }
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
}

}  // namespace
