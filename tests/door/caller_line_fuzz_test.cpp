// The caller_line fuzz target's seeds and kept inputs, replayed through the normal build:
// a door32 caller's telnet and UTF-8 through a real line, the ANSI detection and InputLine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/caller_line_target.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/regressions.h"
#include "temp_dir.h"

namespace {

TEST(CallerLineFuzzTarget, SeedsAndKeptInputsHoldTheInvariants) {
  door_testing::TempDir dir;  // where an error trap's LINTEL.ERR would go
  std::vector<varnok_fuzz::Regression> inputs =
      varnok_fuzz::Regressions(VARNOK_SOURCE_DIR, "caller_line");
  const std::filesystem::path seeds =
      std::filesystem::path(VARNOK_SOURCE_DIR) / "fuzz/corpus/caller_line";
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    std::ifstream in(entry.path(), std::ios::binary);
    inputs.push_back({entry.path().filename().string(),
                      {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  EXPECT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    EXPECT_EQ(varnok_fuzz::Replay(varnok_fuzz::caller_line_target::RunOne, input.bytes), "")
        << input.name;
  }
}

}  // namespace
