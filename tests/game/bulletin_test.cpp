// The bulletin's bytes, where it is written, and what an unwritable path does.
#include <string>
#include <vector>

#include "common/score_file.h"
#include "door/door.h"
#include "game/data_files.h"
#include "game/flow.h"
#include "tests/game/data_file_fixture.h"

namespace {

using data_file_test::ReadBytes;
using data_file_test::WriteBytes;
namespace fs = data_file_test::fs;

// Compares the bulletin's text byte for byte with stored fixtures, then has it written to disk in
// a fresh temporary directory. Table() supplies the ranked entries for both, so a change there
// needs matching fixture files. The writing tests set the score table, last winner and path on the
// door before the call, because the bulletin is built from that state. Failures are seen as a
// thrown ProgramEnd plus an entry in LINTEL.ERR.
std::string Fixture(const std::string& name) {
  return ReadBytes(fs::path(VARNOK_SOURCE_DIR) / "tests/game/fixtures" / name);
}

// The ranked tables the fixtures were made from: a 20-character and a 3-character name,
// a name longer than 20 (30 entries), and a negative score at the end.
std::vector<game::ScoreTableEntry> Table(int n) {
  // Returned early because in the loop a lone entry is also the last one and would score -5.
  if (n == 1) return {{"12-22-2026", "Abe", 120, ""}};
  std::vector<game::ScoreTableEntry> table;
  for (int i = 0; i < n; ++i) {
    std::string name = std::string("Player ") + (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
    if (i == 0) name = "ABCDEFGHIJKLMNOPQRST";
    if (i == 1) name = "Bob";
    if (i == 2 && n >= 30) name = "A Rather Long Player Name";
    table.push_back({"12-22-2026", name, i == n - 1 ? -5 : 5000 - 100 * i, ""});
  }
  return table;
}

TEST(BulletinText, MatchesTheFixtures) {
  for (int n : {1, 14, 15, 30}) {
    auto table = Table(n);
    const std::string text = n == 1 ? game::BulletinText(table, "No Winner", " 0")
                                    : game::BulletinText(table, "Jane Doe", " 4520");
    EXPECT_EQ(text, Fixture("bulletin_" + std::to_string(n) + ".ans")) << n << " entries";
    // BulletinText changes the table it is given: the closing -5 becomes 0, and score_text is
    // right-aligned to eight characters.
    EXPECT_EQ(table.back().score, n == 1 ? 120 : 0);
    EXPECT_EQ(table.back().score_text, n == 1 ? "     120" : "       0");
  }
}

class BulletinTest : public data_file_test::DataFileTest {};

TEST_F(BulletinTest, WrittenAtItsPathInAnyCaseAndTheDirectoryStays) {
  fs::create_directories("bbs/gen");
  WriteBytes("bbs/gen/toplist", "old");
  g().score_table = Table(1);
  g().last_winner_name = "No Winner";
  g().last_winner_score_text = " 0";
  g().bulletin_path = "BBS\\GEN\\TOPLIST";
  const fs::path here = fs::current_path();
  game::WriteBulletin(g());
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_EQ(ReadBytes("bbs/gen/toplist"), Fixture("bulletin_1.ans"));
  EXPECT_FALSE(fs::exists("bbs/gen/TOPLIST"));

  // Built again because writing a bulletin alters the entries, for example by padding the names.
  g().score_table = Table(1);
  g().bulletin_path = (here / "bbs/gen/NEWS.ANS").string();  // an absolute path with slashes
  game::WriteBulletin(g());
  EXPECT_EQ(ReadBytes("bbs/gen/NEWS.ANS"), Fixture("bulletin_1.ans"));
}

TEST_F(BulletinTest, MissingDirectoryGoesToTheErrorTrapAfterTheScoreFileIsWritten) {
  g().bulletin_path = "NOSUCH\\TOPLIST";
  g().game.pyramid_cleared[0] = "Y";
  g().game.game_score = 90;
  // One cleared pyramid makes the 90 points count, so the entry must already be on disk when the
  // bulletin fails.
  EXPECT_THROW(game::UpdateScores(g()), door::ProgramEnd);
  EXPECT_EQ(common::ParseScoreFile(ReadBytes("VARN.SCR")),
            (std::vector<common::ScoreEntry>{{"12-22-2026", "Test Caller", 90}}));
  const std::string log = ReadBytes("LINTEL.ERR");
  EXPECT_NE(log.find("2520"), std::string::npos) << log;
  EXPECT_NE(log.find("76"), std::string::npos) << log;
}

// A finished game is scored and counted whatever becomes of its bulletin: at the end of
// the game, and when the door ends with the game not yet in the files (a hang-up at
// "Thats all folks!").
TEST_F(BulletinTest, TheGameIsCountedBeforeTheBulletinIsReported) {
  for (const bool at_exit : {false, true}) {
    SCOPED_TRACE(at_exit ? "at the door's exit" : "at the game's end");
    fs::remove("VARN.SCR");
    fs::remove("VARN.USR");
    g().bulletin_path = "NOSUCH\\TOPLIST";
    g().game.pyramid_cleared[0] = "Y";
    g().game.game_score = 90;
    g().count_due = true;
    g().score_due = true;
    if (at_exit) {
      door().door.state.exiting = true;
      EXPECT_THROW(game::RecordGameInPlay(g()), door::ProgramEnd);
    } else {
      EXPECT_THROW(game::UpdateScores(g()), door::ProgramEnd);
    }
    EXPECT_EQ(common::ParseScoreFile(ReadBytes("VARN.SCR")),
              (std::vector<common::ScoreEntry>{{"12-22-2026", "Test Caller", 90}}));
    EXPECT_EQ(ReadBytes("VARN.USR"), "\"12-22-2026\",\"Test Caller\",1\r\n");
    MakeDoor({});
  }
}

TEST_F(BulletinTest, APathWithoutAFileNameGoesToTheErrorTrap) {
  // Ends in a separator, so there is no file name left to write to.
  g().bulletin_path = "GEN\\";
  EXPECT_THROW(game::WriteBulletin(g()), door::ProgramEnd);
  EXPECT_NE(ReadBytes("LINTEL.ERR").find("2520"), std::string::npos);
}

}  // namespace
