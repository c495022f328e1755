// Callers whose names hold control bytes or look like the files' own fields: once the
// drop-file reader has cleaned them, every name goes into the score file and the day log
// and reads back exactly, as its own entry, without touching anyone else's.
#include <string>
#include <vector>

#include "common/score_file.h"
#include "common/text.h"
#include "game/data_files.h"
#include "tests/game/data_file_fixture.h"

namespace {

using data_file_test::ReadBytes;
using data_file_test::WriteBytes;

constexpr const char* kToday = "12-22-2026";

class HostileNamesTest : public data_file_test::DataFileTest {};

TEST_F(HostileNamesTest, EveryCleanedNameReadsBackAsItsOwnEntry) {
  const std::string names[] = {
      "Sysop\"\r\n2000000000\r\n\"x",  // a forged score-file entry
      "Eve\x1b]0;t\a\x1b[2J\x1b[31m",  // escape sequences for other callers' screens
      "Bob\n",                         // a day-log record cut in two
      "x\x1a y",                       // the DOS end-of-file mark
      "\"",
      "\",\"Other\",1",
      "12-22-2026",
      "500",
      " -=Zed=- ",
      "",
  };
  for (const std::string& raw : names) {
    const std::string name = common::WithoutControlBytes(raw);
    WriteBytes("VARN.SCR", common::FormatScoreFile({{kToday, "Sysop", 100}}));
    WriteBytes("VARN.USR", game::FormatUserRecord(kToday, "Other", 1) + "\r\n");
    g().caller_name = name;
    g().caller_has_entry = "N";
    g().game = {};
    g().game.pyramid_cleared[0] = "Y";
    g().game.game_score = 700;
    game::UpdateScores(g());
    game::AppendUserRecord(g());

    const auto entries = common::ParseScoreFile(ReadBytes("VARN.SCR"));
    ASSERT_EQ(entries.size(), 2u) << name;
    EXPECT_EQ(entries[0], (common::ScoreEntry{kToday, "Sysop", 100})) << name;
    EXPECT_EQ(entries[1], (common::ScoreEntry{kToday, name, 700})) << name;

    const auto lines = common::SplitLines(ReadBytes("VARN.USR"));
    ASSERT_EQ(lines.size(), 2u) << name;
    const game::UserRecord record = game::ParseUserRecord(lines[1]);
    EXPECT_EQ(record.date, kToday) << name;
    EXPECT_EQ(record.name, name) << name;
    EXPECT_EQ(record.count, 1) << name;
    // The other caller's game of today still counts: the log was not started afresh.
    g().caller_name = "Other";
    game::CountGamesToday(g());
    EXPECT_EQ(g().games_counted, 1) << name;
  }
}

}  // namespace
