// The board state, the roll and the board screen.
#include <gtest/gtest.h>

#include <set>

#include "game/flow.h"
#include "support/caller_terminal.h"
#include "support/test_door.h"

namespace {

using testing_support::TestDoor;

// A three-entry script is asked for four rolls, so the fourth has to wrap round to the first
// entry, 3.
TEST(RollTest, ScriptedRollsComeInTurnAndRepeat) {
  TestDoor td;
  game::GameDoor g(*td);
  g.roll_source = game::MakeScriptedRollSource({3, 1, 6});
  game::ResetGame(g.game);
  const int expected[] = {3, 1, 6, 3};
  for (int k : expected) {
    game::RollNumber(g);
    EXPECT_EQ(g.game.number_to_play, k);
    // The text form carries a leading space, so a 3 is held as " 3".
    EXPECT_EQ(g.game.number_to_play_text, " " + std::to_string(k));
  }
  // Counts are indexed by face minus one: slot 2 holds the 3s, rolled first and fourth, and slot 0
  // the single 1.
  EXPECT_EQ(g.game.roll_count[2], 2);
  EXPECT_EQ(g.game.roll_count[0], 1);
}

TEST(RollTest, ClockSeededSourceIsInRangeAndFollowsTheMoment) {
  const game::RollSource source = game::MakeClockSeededRollSource();
  std::set<int> seen;
  common::CivilTime t{2026, 12, 22, 15, 0, 0, 0};
  for (int i = 0; i < 600; ++i) {
    // The last step is 599 * 1013 = 606787, so the field stays below a full second and the other
    // time fields need no carry.
    t.microsecond = i * 1013;
    const double u = source(t);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    // Maps [0, 1) onto the faces 1 to 6: 0.5 gives 4, and a value just under 1 gives 6. A result
    // of exactly 1.0 would give a 7, hence the strict upper bound above.
    seen.insert(static_cast<int>(u * 6 + 1));
    EXPECT_EQ(source(t), u);  // the same moment gives the same roll
  }
  EXPECT_EQ(seen.size(), 6u);
}

// The script mixes in two 2s to show that the limit applies to one face's count, not to the total:
// six rolls leave four 5s and two 2s and the game goes on, then the seventh roll is the fifth 5.
TEST(RollTest, FifthRollOfANumberEndsTheGame) {
  TestDoor td;
  game::GameDoor g(*td);
  g.roll_source = game::MakeScriptedRollSource({5, 2, 5, 5, 2, 5, 5});
  game::ResetGame(g.game);
  for (int i = 0; i < 6; ++i) {
    game::RollNumber(g);
    EXPECT_FALSE(game::RollEndsGame(g.game)) << "roll " << i + 1;
  }
  game::RollNumber(g);
  EXPECT_TRUE(game::RollEndsGame(g.game));
}

// The roll, the six placements and the flag set by hand dirty the state first, so the checks after
// the second reset can't pass merely because the fields were never touched.
TEST(BoardTest, ResetAfterAGameStartsClean) {
  TestDoor td;
  game::GameDoor g(*td);
  game::ResetGame(g.game);
  g.roll_source = game::MakeScriptedRollSource({1});
  game::RollNumber(g);
  for (int cell = 1; cell <= 6; ++cell) game::PlaceNumber(g, 1, cell);
  g.game.any_pyramid_cleared = "Y";
  game::ResetGame(g.game);
  const game::GameState& s = g.game;
  for (const auto& pyramid : s.cell_mark)
    for (const auto& mark : pyramid) EXPECT_EQ(mark, "");
  for (const auto& flag : s.pyramid_cleared) EXPECT_EQ(flag, "N");
  EXPECT_EQ(s.any_pyramid_cleared, "N");
  for (float c : s.roll_count) EXPECT_EQ(c, 0);
  for (float p : s.pyramid_score) EXPECT_EQ(p, 0);
  EXPECT_EQ(s.bonus, 0);
  EXPECT_EQ(s.total, 0);
  EXPECT_EQ(s.number_to_play, 0);
}

// Pyramids count from 0 and cells from 1, the apex being cell 1. Columns are offsets from the
// apex: pyramid 1, cell 2 is row 10, column 30 - 2 = 28, star colour 1. Pyramids 0 and 2 share one
// star pattern, 1 and 3 the reverse.
TEST(BoardTest, CellTableFollowsTheApexRule) {
  const int apex[] = {11, 30, 50, 70};
  const int rows[] = {9, 10, 10, 11, 11, 11};
  const int offsets[] = {0, -2, 2, -4, 0, 4};
  const int stars_ac[] = {1, 8, 8, 1, 8, 1};
  const int stars_bd[] = {8, 1, 1, 8, 1, 8};
  for (int p = 0; p < 4; ++p)
    for (int cell = 1; cell <= 6; ++cell) {
      const game::CellPosition at = game::CellAt(p, cell);
      EXPECT_EQ(at.row, rows[cell - 1]);
      EXPECT_EQ(at.col, apex[p] + offsets[cell - 1]);
      EXPECT_EQ(at.star_colour, p % 2 == 0 ? stars_ac[cell - 1] : stars_bd[cell - 1]);
    }
}

// The local screen mirrors the caller's: its cells show the board.
class BoardScreenTest : public ::testing::Test {
 protected:
  BoardScreenTest() : g(*td) {
    game::DrawBoardScreen(g);
    game::ResetGame(g.game);
  }
  platform::Cell At(int row, int col) { return td.console->screen().At(row, col); }
  // Columns are 1-based as on the screen, hence the col - 1 for the string index.
  std::string Text(int row, int col, int n) {
    return td.console->screen().RowText(row).substr(col - 1, n);
  }

  // Must stay declared before g: members are initialised in declaration order, and g is built from
  // *td.
  TestDoor td;
  game::GameDoor g;
};

TEST_F(BoardScreenTest, FreshBoardShowsNumbersLabelsAndEmptyFields) {
  for (int p = 0; p < 4; ++p)
    for (int cell = 1; cell <= 6; ++cell) {
      const game::CellPosition at = game::CellAt(p, cell);
      EXPECT_EQ(At(at.row, at.col).ch, '0' + cell);
      EXPECT_EQ(At(at.row, at.col).attr, 13);
    }
  EXPECT_EQ(Text(4, 12, 11), "Varnok v1.0");
  EXPECT_EQ(Text(7, 11, 1), "A");
  EXPECT_EQ(Text(7, 70, 1), "D");
  EXPECT_EQ(Text(14, 4, 9), "A - Score");
  EXPECT_EQ(Text(14, 63, 9), "D - Score");
  EXPECT_EQ(Text(17, 4, 14), "Number To Play");
  EXPECT_EQ(Text(17, 47, 5), "Bonus");
  EXPECT_EQ(Text(17, 67, 5), "Total");
  EXPECT_EQ(Text(22, 3, 6), "(Q)uit");
  EXPECT_EQ(Text(22, 33, 4), "Play");
  EXPECT_EQ(Text(22, 38, 1), ">");
  // Score fields are blank until the first placement, which then fills in the untouched ones with
  // " 0".
  EXPECT_EQ(Text(14, 15, 4), "    ");
  EXPECT_EQ(Text(17, 74, 4), "    ");
  EXPECT_EQ(Text(17, 22, 2), "  ");
}

// No roll is made here; the 30 comes from placing in cell 3 alone. That cell is at the apex column
// 11 + 2 = 13.
TEST_F(BoardScreenTest, PlacementMarksTheCellAndShowsEveryScoreField) {
  ASSERT_TRUE(game::PlaceNumber(g, 0, 3));
  EXPECT_EQ(At(10, 13).ch, '+');
  EXPECT_EQ(At(10, 13).attr, 1);
  EXPECT_EQ(Text(14, 15, 3), " 30");
  EXPECT_EQ(Text(14, 34, 2), " 0");
  EXPECT_EQ(Text(14, 54, 2), " 0");
  EXPECT_EQ(Text(14, 74, 2), " 0");
  EXPECT_EQ(Text(17, 54, 2), " 0");
  EXPECT_EQ(Text(17, 74, 3), " 30");
  // Column 15 holds the leading space of " 30", so the colour is read from the 3 beside it.
  EXPECT_EQ(At(14, 16).attr, 15);
}

// The blink colours as the caller's terminal shows them. (The local screen keeps the
// DOS console's bright colour after each print, so blue stars show light blue there.)
TEST_F(BoardScreenTest, ClearedPyramidBlinksInItsPattern) {
  // The sixth placement completes pyramid B, turning its marks to stars and bringing the bonus of
  // 200 checked at the end.
  for (int cell = 1; cell <= 6; ++cell) ASSERT_TRUE(game::PlaceNumber(g, 1, cell));
  testing_support::CallerTerminal caller;
  // The terminal starts empty here and is fed the door's output, which nothing in the fixture or
  // this test has read before.
  caller.Feed(td.ReadCaller());
  const int expected[] = {8, 1, 1, 8, 1, 8};
  for (int cell = 1; cell <= 6; ++cell) {
    const game::CellPosition at = game::CellAt(1, cell);
    const testing_support::TerminalCell c = caller.Cell(at.row, at.col);
    EXPECT_EQ(c.ch, '*');
    EXPECT_TRUE(c.blink);
    EXPECT_EQ(c.fg, expected[cell - 1]) << "B" << cell;
    EXPECT_EQ(At(at.row, at.col).ch, '*');
  }
  EXPECT_EQ(Text(17, 54, 4), " 200");
  EXPECT_EQ(caller.Text(17, 54, 4), " 200");
}

}  // namespace
