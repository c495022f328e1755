// The title screen: what the caller receives, in the order it is drawn; what follows a
// game: the offer of another and the credits.
#include <gtest/gtest.h>

#include <string>

#include "door/door.h"
#include "game/data_files.h"
#include "game/flow.h"
#include "support/test_door.h"
#include "tests/game/data_file_fixture.h"

namespace {

using testing_support::TestDoor;

TEST(TitleScreenTest, CentredLinesThenBoxThenTitleThenRule) {
  TestDoor td;
  game::GameDoor g(*td);
  td->state.door_start_minute = 15 * 60;
  td->caller.logon_minute = 15 * 60;
  td->caller.minutes_left = 60;
  td.ReadCaller();
  td.Type("\r");
  game::ShowTitle(g);
  const std::string caller = td.ReadCaller();
  // Each piece as the caller receives it, in drawing order.
  const std::string pieces[] = {
      "\x1b[2;",                                    // centred line, yellow
      "\x1b[4;",                                    // centred line, white
      "\x1b[10;",                                   // centred lines, light green
      "\x1b[11;",                                   //
      "\x1b[6;26f\x1b[1;34;40m\xda",                // the box, light blue, not filled
      "\x1b[7;31f\x1b[1;35;40mVarnok v1.0\x1b[0m",  // the title
      "\x1b[13;17f\x1b[1;35;40m\xcd",               // the double rule
  };
  size_t from = 0;
  for (const std::string& piece : pieces) {
    const size_t at = caller.find(piece, from);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << piece.substr(1);
    from = at + piece.size();
  }
}

// After a game: another game is offered only while the caller has games left today, and
// the credits say what is so.
struct AfterGameCase {
  const char* name;
  float limit;
  std::string log;  // VARN.USR, the game just played counted in it
  bool offered;     // "play another game" asked
  std::string credits;
};

std::string Record(const std::string& date, const std::string& name, int count) {
  return game::FormatUserRecord(date, name, count) + "\r\n";
}

class AfterGame : public data_file_test::DataFileTest,
                  public ::testing::WithParamInterface<AfterGameCase> {};

TEST_P(AfterGame, AnotherGameOnlyWhenOneMayStartAndTheCreditsSaySo) {
  const AfterGameCase& c = GetParam();
  data_file_test::WriteBytes("VARN.USR", c.log);
  g().max_games_per_day = c.limit;
  door().ReadCaller();
  // No top list; then N to another game, or ENTER at the limit's notice; ENTER at the
  // credits.
  door().Type(c.offered ? "nn\r" : "n\r\r");
  EXPECT_THROW(game::PostGameMenu(g()), door::ProgramEnd);
  const std::string caller = door().ReadCaller();
  EXPECT_EQ(caller.find("play another game") != std::string::npos, c.offered) << caller;
  EXPECT_EQ(
      caller.find("You have played the maximum number of games for today!") != std::string::npos,
      !c.offered)
      << caller;
  const size_t credits = caller.find("Thank you for playing");
  ASSERT_NE(credits, std::string::npos) << caller;
  EXPECT_NE(caller.find(c.credits, credits), std::string::npos) << caller;
  for (const char* other : {"Come back tomorrow", "more game", "Come back soon"}) {
    if (c.credits.find(other) == std::string::npos) {
      EXPECT_EQ(caller.find(other, credits), std::string::npos) << other;
    }
  }
  EXPECT_EQ(data_file_test::ReadBytes("VARN.USR"), c.log);  // the offer changes nothing
}

const std::string kToday = "12-22-2026";
const std::string kStart = Record(kToday, "Test Caller", 0);
const std::string kGame = Record(kToday, "Test Caller", 1);

INSTANTIATE_TEST_SUITE_P(
    Limits, AfterGame,
    ::testing::Values(
        AfterGameCase{"TwoLeft", 3, kStart + kGame, true, "You may play 2 more games today"},
        AfterGameCase{"OneLeft", 3, kStart + kGame + kGame, true, "You may play 1 more game today"},
        AfterGameCase{"AtTheLimit", 2, kStart + kGame + kGame, false,
                      "Come back tomorrow for more games"},
        // Other callers' games are theirs.
        AfterGameCase{"OthersDoNotCount", 2,
                      kStart + Record(kToday, "Other One", 1) + kGame +
                          Record(kToday, "Other Two", 1) + Record(kToday, "Other One", 1),
                      true, "You may play 1 more game today"},
        // A log of yesterday is started afresh by the next game's count.
        AfterGameCase{"YesterdaysLog", 2,
                      Record("12-21-2026", "Test Caller", 0) +
                          Record("12-21-2026", "Test Caller", 1) +
                          Record("12-21-2026", "Test Caller", 1),
                      true, "You may play 2 more games today"},
        // Half a game left is a game.
        AfterGameCase{"FractionalLimit", 2.5f, kStart + kGame + kGame, true,
                      "You may play 1 more game today"}),
    [](const ::testing::TestParamInfo<AfterGameCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
