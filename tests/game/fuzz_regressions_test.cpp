// What the fuzz targets found in the game's data files, replayed through the normal
// build: the kept inputs of fuzz/regressions/ and the faults they showed.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/config_target.h"
#include "fuzz/day_log_target.h"
#include "fuzz/regressions.h"
#include "fuzz/score_file_target.h"
#include "game/data_files.h"
#include "tests/game/data_file_fixture.h"

namespace {

using data_file_test::ReadBytes;
using data_file_test::WriteBytes;

class FuzzRegressionTest : public data_file_test::DataFileTest {};

std::string Record(const std::string& name, int count) {
  return game::FormatUserRecord("12-22-2026", name, count) + "\r\n";
}

// A day log cut off inside its last line, or ended by a DOS end-of-file mark, hid the
// appended game from the count (the daily limit could be played past).
TEST_F(FuzzRegressionTest, AGameAppendedToAnOddlyEndedDayLogIsCounted) {
  struct Case {
    const char* what;
    std::string log;
    std::string after;  // the log once the caller's game is appended
  };
  const std::string other = game::FormatUserRecord("12-22-2026", "Other", 1);
  const Case cases[] = {
      {"last line without its end", other, other + "\r\n" + Record("Test Caller", 1)},
      {"bare LF ends stay as they are", other + "\n", other + "\n" + Record("Test Caller", 1)},
      {"end-of-file mark", other + "\r\n\x1a", other + "\r\n" + Record("Test Caller", 1)},
      {"mark inside the last line", other + "\x1a junk", other + "\r\n" + Record("Test Caller", 1)},
      {"empty log", "", Record("Test Caller", 1)},
  };
  for (const auto& c : cases) {
    WriteBytes("VARN.USR", c.log);
    game::AppendUserRecord(g());
    EXPECT_EQ(ReadBytes("VARN.USR"), c.after) << c.what;
    game::CountGamesToday(g());
    EXPECT_EQ(g().games_counted, 1) << c.what;
  }
}

template <typename Target>
void ReplayAll(const char* target, Target run) {
  for (const auto& r : varnok_fuzz::Regressions(VARNOK_SOURCE_DIR, target)) {
    EXPECT_EQ(varnok_fuzz::Replay(run, r.bytes), "") << target << "/" << r.name;
  }
}

TEST_F(FuzzRegressionTest, DayLogInputs) {
  ReplayAll("day_log", varnok_fuzz::day_log_target::RunOne);
}

TEST_F(FuzzRegressionTest, ScoreFileInputs) {
  ReplayAll("score_file", varnok_fuzz::score_file_target::RunOne);
}

TEST_F(FuzzRegressionTest, ConfigurationInputs) {
  ReplayAll("config", varnok_fuzz::config_target::RunOne);
}

}  // namespace
