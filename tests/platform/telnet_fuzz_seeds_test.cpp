// The telnet fuzz target's seeds and kept inputs, replayed through the normal build: the
// decoders' invariants hold on the streams a telnet caller really sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_input.h"
#include "fuzz/regressions.h"
#include "fuzz/telnet_target.h"

namespace {

TEST(TelnetFuzzTarget, SeedsAndKeptInputsHoldTheInvariants) {
  std::vector<varnok_fuzz::Regression> inputs =
      varnok_fuzz::Regressions(VARNOK_SOURCE_DIR, "telnet");
  const std::filesystem::path seeds =
      std::filesystem::path(VARNOK_SOURCE_DIR) / "fuzz/corpus/telnet";
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    std::ifstream in(entry.path(), std::ios::binary);
    inputs.push_back({entry.path().filename().string(),
                      {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  EXPECT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    EXPECT_EQ(varnok_fuzz::Replay(varnok_fuzz::telnet_target::RunOne, input.bytes), "")
        << input.name;
  }
}

}  // namespace
