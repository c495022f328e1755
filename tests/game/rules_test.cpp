// The play rules: placements, clearing bonuses, the turn prompt's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow.h"
#include "support/test_door.h"

namespace {

using testing_support::TestDoor;

// Plays numbers into the four pyramids and checks scores, bonuses and the turn prompt. A placement
// pairs a pyramid letter with a cell from 1 to 6; Place() sends such pairs straight to
// PlaceNumber, while the prompt tests queue keys and let TurnPrompt do the placing. All of them
// work on one door and its game state, which the constructor resets and the scoring table resets
// again before each case.
struct Placement {
  char pyramid;
  int cell;
};

class RulesTest : public ::testing::Test {
 protected:
  RulesTest() : g(*td) {
    // The door started now with an hour left (the status refresh recomputes the time).
    td->state.door_start_minute = 15 * 60;
    td->caller.logon_minute = 15 * 60;
    td->caller.minutes_left = 60;
    game::ResetGame(g.game);
  }

  void Place(const std::vector<Placement>& placements) {
    for (const Placement& p : placements) {
      // The letter becomes an index from 0, but the cell stays 1-based; cell_mark is indexed from
      // 0 in both, so B with a 4 is cell_mark[1][3]. A failed assertion leaves this helper, not
      // the calling test.
      ASSERT_TRUE(game::PlaceNumber(g, p.pyramid - 'A', p.cell)) << p.pyramid << p.cell;
      td.ReadCaller();  // keeps the line from filling up
    }
  }
  static std::vector<Placement> Whole(char pyramid) {
    std::vector<Placement> out;
    // A filled cell scores ten times its number, so a whole pyramid gives 10 * (1+2+3+4+5+6) =
    // 210.
    for (int cell = 1; cell <= 6; ++cell) out.push_back({pyramid, cell});
    return out;
  }

  // Must stay declared before g: members are built in this order, and g is constructed from *td.
  TestDoor td;
  game::GameDoor g;
};

struct ScoringCase {
  const char* name;
  std::vector<char> whole_pyramids;  // cleared in this order
  std::vector<Placement> extra;      // then these
  float score_a, score_b, score_c, score_d;
  float bonus;
  float total;
};

TEST_F(RulesTest, ScoringTable) {
  // In the first case C earns 20 + 10 and A earns 10, total 40. With A and D cleared the bonus is
  // 100 + 400 and a further 1000 for the pair; adding 2 * 210 gives 1920. All four give 7000 + 840
  // = 7840 in either order.
  const std::vector<ScoringCase> cases = {
      {"C2 A1 C1", {}, {{'C', 2}, {'A', 1}, {'C', 1}}, 10, 0, 30, 0, 0, 40},
      {"only D", {'D'}, {}, 0, 0, 0, 210, 400, 610},
      {"C after A and D", {'A', 'D'}, {}, 210, 0, 0, 210, 100 + 400 + 1000, 1920},
      {"all four, A first", {'A', 'B', 'C', 'D'}, {}, 210, 210, 210, 210, 7000, 7840},
      {"all four, D first", {'D', 'C', 'B', 'A'}, {}, 210, 210, 210, 210, 7000, 7840},
  };
  for (const ScoringCase& c : cases) {
    SCOPED_TRACE(c.name);
    game::ResetGame(g.game);
    for (char p : c.whole_pyramids) Place(Whole(p));
    Place(c.extra);
    const game::GameState& s = g.game;
    EXPECT_EQ(s.pyramid_score[0], c.score_a);
    EXPECT_EQ(s.pyramid_score[1], c.score_b);
    EXPECT_EQ(s.pyramid_score[2], c.score_c);
    EXPECT_EQ(s.pyramid_score[3], c.score_d);
    EXPECT_EQ(s.bonus, c.bonus);
    EXPECT_EQ(s.total, c.total);
    EXPECT_EQ(s.game_score, static_cast<int32_t>(c.total));
  }
}

TEST_F(RulesTest, ClearingCAfterAAndDAdds2300) {
  Place(Whole('A'));
  Place(Whole('D'));
  // Five cells leave C uncleared, so the bonus noted next already holds what A and D earned and
  // the last cell alone accounts for the difference.
  Place({{'C', 1}, {'C', 2}, {'C', 3}, {'C', 4}, {'C', 5}});
  const float before = g.game.bonus;
  EXPECT_EQ(g.game.pyramid_cleared[2], "N");
  Place({{'C', 6}});
  EXPECT_EQ(g.game.bonus - before, 2300);
  EXPECT_EQ(g.game.pyramid_cleared[2], "Y");
}

TEST_F(RulesTest, FilledCellIsRefusedAndChangesNothing) {
  Place({{'A', 4}});
  const game::GameState before = g.game;
  EXPECT_FALSE(game::PlaceNumber(g, 0, 4));
  EXPECT_EQ(g.game.pyramid_score, before.pyramid_score);
  EXPECT_EQ(g.game.total, before.total);
}

TEST_F(RulesTest, LowerCaseLettersPlaceAndQuit) {
  // Number and text are set together by hand, because TurnPrompt is called here without the step
  // that would choose them.
  g.game.number_to_play = 4;
  g.game.number_to_play_text = " 4";
  td.Type("b");
  EXPECT_EQ(game::TurnPrompt(g), game::TurnOutcome::kPlaced);
  EXPECT_EQ(g.game.cell_mark[1][3], "*");
  td.Type("q");
  EXPECT_EQ(game::TurnPrompt(g), game::TurnOutcome::kQuit);
}

TEST_F(RulesTest, FilledCellsRepromptWithTheSameNumber) {
  Place({{'A', 4}, {'B', 4}, {'C', 4}});
  g.game.number_to_play = 4;
  g.game.number_to_play_text = " 4";
  // Filled cells, an unknown key and ENTER alone all ask again; only D is taken.
  td.Type("ABCx\rD");
  EXPECT_EQ(game::TurnPrompt(g), game::TurnOutcome::kPlaced);
  EXPECT_EQ(g.game.cell_mark[3][3], "*");
  EXPECT_EQ(g.game.number_to_play, 4);
  EXPECT_EQ(g.game.pyramid_score[0], 40);
  EXPECT_EQ(g.game.pyramid_score[3], 40);
  // Four filled cells at 40 each; the refused keys added nothing.
  EXPECT_EQ(g.game.total, 160);
}

}  // namespace
