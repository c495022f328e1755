// The league's screen after the board's own top list: asked only for a board in a
// league, drawn like the top list with the board beside each player, under the league's
// name from VARNLEAG.CFG, and the line saying how fresh the table is; while the new
// month's table holds nobody, the last closed month's final table under its winner.
#include <string>
#include <vector>

#include "door/door.h"
#include "game/league_screen.h"
#include "league/files/league_files.h"
#include "tests/game/data_file_fixture.h"

namespace {

using data_file_test::WriteBytes;

class LeagueScreenTest : public data_file_test::DataFileTest {
 protected:
  void WriteTable(size_t rows, const std::string& month = "2026-12",
                  const std::string& name = "VARNLEAG.SCR") {
    league::LeagueTableFile t;
    t.league = "Pyramid League";
    t.month = month;
    t.sequence = 1798000100;
    t.made = "12-22-2026 16:00:00";
    t.received = "12-22-2026 16:05:00";
    for (size_t i = 0; i < rows; ++i)
      t.rows.push_back({static_cast<int32_t>(20000 - i), "12-22-2026",
                        i % 2 ? "Other Place" : "Night Owl", "Player " + std::to_string(i + 1)});
    WriteBytes(dir_ / name, league::FormatTableFile(t));
  }
  void Show() {
    door().ReadCaller();
    door().Type("\r");
    try {
      game::ShowLeagueList(g());
    } catch (const door::ProgramEnd&) {
      ADD_FAILURE() << "ended: " << door().ReadCaller();
    }
  }
  std::string At(int row, int col, size_t length) {
    return ScreenRow(row).substr(static_cast<size_t>(col - 1), length);
  }
};

TEST_F(LeagueScreenTest, FrameWinnerAndTheBestFourteenWithTheirBoards) {
  WriteTable(20);
  WriteBytes(dir_ / "VARNLEAG.WIN",
             "2026-11\t9000\t11-30-2026\tOther Place\tBob\r\n"
             "2026-10\t1\t10-30-2026\tNight Owl\tOlder\r\n");
  Show();
  EXPECT_EQ(ScreenRow(1).find("Pyramid League - League Top Fourteen"), 19u);
  EXPECT_EQ(At(2, 10, 62), std::string(62, '\xc4'));
  EXPECT_EQ(At(3, 23, 26), "Last months winner was Bob");
  EXPECT_EQ(At(4, 26, 44), "with a score of  9000  points! (Other Place)");
  EXPECT_EQ(At(6, 12, 6), "Player");
  EXPECT_EQ(At(6, 39, 5), "Board");
  EXPECT_EQ(At(6, 64, 5), "Score");
  for (int i = 1; i <= 14; ++i) {
    const std::string name = "Player " + std::to_string(i);
    EXPECT_EQ(At(7 + i, 12, name.size()), name) << i;
    EXPECT_EQ(At(7 + i, 39, 11), i % 2 ? "Night Owl  " : "Other Place") << i;
    EXPECT_EQ(At(7 + i, 61, 8), "   " + std::to_string(20001 - i)) << i;
  }
  EXPECT_EQ(ScreenRow(22).find("Player"), std::string::npos);
  EXPECT_NE(ScreenRow(22).find("League table of 12-22-2026 16:00:00, received 12-22-2026 16:05:00"),
            std::string::npos);
  const std::string caller = door().ReadCaller();
  EXPECT_EQ(caller.find("Player 15"), std::string::npos);
  EXPECT_NE(caller.find("\x1b[8;12f\x1b[1;35;40mPlayer 1\x1b[0m"), std::string::npos);
  EXPECT_EQ(g().door.state.activity, "Looking at the league list");
}

TEST_F(LeagueScreenTest, BeforeAnyTableOrWinner) {
  Show();
  EXPECT_NE(ScreenRow(1).find("Varnok League - League Top Fourteen"), std::string::npos);
  EXPECT_EQ(At(3, 23, 32), "Last months winner was No Winner");
  EXPECT_EQ(At(4, 26, 30), "with a score of  0     points!");
  EXPECT_EQ(At(8, 1, 80), std::string(80, ' '));
  EXPECT_NE(ScreenRow(22).find("No league table has been received yet."), std::string::npos);
}

TEST_F(LeagueScreenTest, LongNamesStayInTheirColumns) {
  league::LeagueTableFile t;
  t.league = std::string(40, 'L');
  t.sequence = 1;
  t.rows = {{5, "12-01-2026", std::string(20, 'B'), std::string(40, 'N')}};
  WriteBytes(dir_ / "VARNLEAG.SCR", league::FormatTableFile(t));
  WriteBytes(dir_ / "VARNLEAG.WIN", "2026-11\t5\t11-30-2026\t" + std::string(20, 'b') + "\t" +
                                        std::string(40, 'w') + "\r\n");
  Show();
  EXPECT_EQ(At(8, 12, 27), std::string(26, 'N') + " ");
  EXPECT_EQ(At(8, 39, 21), std::string(20, 'B') + " ");
  EXPECT_EQ(At(8, 61, 8), "       5");
  EXPECT_EQ(At(3, 46, 35), std::string(34, 'w') + " ");
  EXPECT_EQ(At(4, 57, 23), "(" + std::string(20, 'b') + ") ");
}

TEST_F(LeagueScreenTest, AskedOnlyForABoardInALeague) {
  WriteTable(1);
  door().ReadCaller();
  game::OfferLeagueScores(g());  // no VARNLEAG.CFG: nothing at all
  EXPECT_EQ(door().ReadCaller(), "");
  EXPECT_FALSE(game::InLeague());

  WriteBytes(dir_ / "varnleag.cfg", "League Pyramid League\r\n");  // found in any case
  EXPECT_TRUE(game::InLeague());
  door().Type("n");
  game::OfferLeagueScores(g());
  std::string caller = door().ReadCaller();
  EXPECT_NE(caller.find(" Would you like to view league scores Y/n ? "), std::string::npos);
  EXPECT_EQ(caller.find("League Top Fourteen"), std::string::npos);
  EXPECT_EQ(At(11, 18, 44), " Would you like to view league scores Y/n ? ");

  door().Type("y\r");
  game::OfferLeagueScores(g());
  caller = door().ReadCaller();
  EXPECT_NE(caller.find("League Top Fourteen"), std::string::npos);
}

TEST_F(LeagueScreenTest, TheTitleIsTheConfiguredLeagueBeforeTheFirstTable) {
  WriteBytes(dir_ / "VARNLEAG.CFG",
             "League Night League\r\nAddress 21:1/101\r\nBoard Night Owl\r\nHub 21:1/100\r\n"
             "Outbound /tmp/outb\r\nInbound /tmp/inb\r\n");
  Show();
  EXPECT_NE(ScreenRow(1).find("Night League - League Top Fourteen"), std::string::npos)
      << ScreenRow(1);
  EXPECT_NE(ScreenRow(22).find("No league table has been received yet."), std::string::npos);
}

// The 1st: the new month's table is empty, December's final table is kept.
struct FinalCase {
  const char* name;
  size_t current_rows;      // rows of January's table
  const char* final_month;  // VARNLEAG.FIN's month ("" for none)
  const char* winners;      // VARNLEAG.WIN
  bool final_shown;         // December's rows on the screen
  const char* winner_line;  // row 3 from column 23
};

class LeagueFinalTable : public LeagueScreenTest,
                         public ::testing::WithParamInterface<FinalCase> {};

TEST_P(LeagueFinalTable, ShownWhileTheNewMonthsTableIsEmpty) {
  const FinalCase& c = GetParam();
  WriteTable(c.current_rows, "2027-01");
  if (*c.final_month) WriteTable(3, c.final_month, "VARNLEAG.FIN");
  WriteBytes(dir_ / "VARNLEAG.WIN", c.winners);
  Show();
  EXPECT_EQ(At(3, 23, std::string(c.winner_line).size()), c.winner_line) << ScreenRow(3);
  if (c.final_shown) {
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(At(7 + i, 12, 8), "Player " + std::to_string(i)) << i;
    EXPECT_EQ(At(8 + 3, 12, 8), std::string(8, ' '));
    EXPECT_NE(ScreenRow(22).find("Nobody in 2027-01's table yet; " + std::string(c.final_month) +
                                 "'s final table, made 12-22-2026 16:00:00"),
              std::string::npos)
        << ScreenRow(22);
  } else {
    EXPECT_EQ(ScreenRow(22).find("final table"), std::string::npos) << ScreenRow(22);
    EXPECT_NE(ScreenRow(22).find("League table of 12-22-2026 16:00:00"), std::string::npos)
        << ScreenRow(22);
    if (c.current_rows == 0) {
      EXPECT_EQ(At(8, 1, 80), std::string(80, ' '));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeagueFinalTable,
    ::testing::Values(
        // The 1st: the league has not named December's winner, its leader stands there.
        FinalCase{"BeforeTheWinnerIsNamed", 0, "2026-12",
                  "2026-11\t9000\t11-30-2026\tOther Place\tBob\r\n", true,
                  "Last months leader was Player 1"},
        // The 2nd: the winner came with the table.
        FinalCase{"UnderItsWinner", 0, "2026-12",
                  "2026-12\t19000\t12-31-2026\tOther Place\tAnn\r\n", true,
                  "Last months winner was Ann"},
        // January has players: its own table, as always.
        FinalCase{"NotOnceTheNewMonthHasPlayers", 2, "2026-12",
                  "2026-11\t9000\t11-30-2026\tOther Place\tBob\r\n", false,
                  "Last months winner was Bob"},
        // No final table kept (the board joined this month), or one no older than the
        // current: the empty table itself.
        FinalCase{"NoFinalTable", 0, "", "", false, "Last months winner was No Winner"},
        FinalCase{"AFinalTableOfTheSameMonth", 0, "2027-01", "", false,
                  "Last months winner was No Winner"}),
    [](const ::testing::TestParamInfo<FinalCase>& info) { return std::string(info.param.name); });

}  // namespace
