// The play rules: the turn prompt, placing a number, clearing pyramids and the scores.
#include <string>

#include "common/basic_number.h"
#include "common/text.h"
#include "door/display.h"
#include "door/draw.h"
#include "door/input.h"
#include "game/flow.h"

namespace game {

namespace {

// Indexed by pyramid, A to D. Clearing A and then B gives 100, then 200 plus 1000 for A already
// cleared, 1300 in all.
constexpr int kClearingBonus[4] = {100, 200, 300, 400};
constexpr int kPerOtherCleared = 1000;

void Print(door::Door& d, std::string_view text, int fg, int blink, int row, int col) {
  door::PrintAt(d, text, fg, 0, blink, 0, row, col, 0, 0, 0, 0);
}

}  // namespace

TurnOutcome TurnPrompt(GameDoor& g) {
  door::Door& d = g.door;
  for (;;) {
    Print(d, g.game.number_to_play_text, 15, 0, kNumberRow, kNumberCol);
    door::CLRMOL(d, kAnswerRow, kAnswerCol, 3, 0);
    door::InputLine(d, 1, 60, 9, 0, 1, "", 9, 0, kAnswerRow, kAnswerCursorCol, 1);
    const std::string answer = common::ToUpper(d.state.input_text);
    // The length test comes first: it keeps an empty answer from being indexed and turns away the
    // time-out answer "-1".
    if (answer.size() == 1 && answer[0] >= 'A' && answer[0] <= 'D') {
      const int cell = static_cast<int>(g.game.number_to_play);
      if (PlaceNumber(g, answer[0] - 'A', cell)) return TurnOutcome::kPlaced;
      continue;  // that cell is filled: the same number again
    }
    if (answer == "Q") return TurnOutcome::kQuit;
    // Any other key, ENTER alone or the time-out: ask again; no move is made for the caller.
  }
}

// The pyramid counts from 0 but the cell from 1, hence cell - 1 in the index. False means nothing
// was changed, and TurnPrompt then asks again with the same number.
bool PlaceNumber(GameDoor& g, int pyramid, int cell) {
  GameState& s = g.game;
  if (pyramid < 0 || pyramid > 3 || cell < 1 || cell > 6) return false;
  std::string& mark = s.cell_mark[pyramid][cell - 1];
  if (mark == "*") return false;
  // A 4 adds 40; a full pyramid comes to 210.
  s.pyramid_score[pyramid] += 10.0f * cell;
  mark = "*";
  const CellPosition at = CellAt(pyramid, cell);
  Print(g.door, "+", 1, 0, at.row, at.col);
  CheckPyramid(g, pyramid);
  ShowScores(g);
  return true;
}

void CheckPyramid(GameDoor& g, int pyramid) {
  GameState& s = g.game;
  bool full = true;
  for (const std::string& mark : s.cell_mark[pyramid]) full = full && mark == "*";
  // PlaceNumber refuses a marked cell, so a pyramid becomes full on one move only and its bonus is
  // paid once.
  if (full) {
    s.bonus += kClearingBonus[pyramid];
    s.pyramid_cleared[pyramid] = "Y";
  }
  if (s.pyramid_cleared[pyramid] == "Y") MarkPyramidCleared(g, pyramid);
}

void MarkPyramidCleared(GameDoor& g, int pyramid) {
  GameState& s = g.game;
  // The pyramid's own flag is already "Y" here, so it has to be left out of the count.
  for (int other = 0; other < 4; ++other)
    if (other != pyramid && s.pyramid_cleared[other] == "Y") s.bonus += kPerOtherCleared;
  for (int cell = 1; cell <= 6; ++cell) {
    const CellPosition at = CellAt(pyramid, cell);
    Print(g.door, "*", at.star_colour, 1, at.row, at.col);
  }
}

// Besides drawing, this works out total and game_score, from which MergeFinishedGame later starts.
// It must run after CheckPyramid, or a bonus just won would be missing from both.
void ShowScores(GameDoor& g) {
  GameState& s = g.game;
  auto field = [&](float value, int row, int col) {
    Print(g.door, common::NumberText(common::RoundHalfEven(value)), 15, 0, row, col);
  };
  for (int p = 0; p < 4; ++p) field(s.pyramid_score[p], kScoreRow, kScoreCols[p]);
  field(s.bonus, kBonusRow, kBonusCol);
  s.total =
      s.pyramid_score[0] + s.pyramid_score[1] + s.pyramid_score[2] + s.pyramid_score[3] + s.bonus;
  field(s.total, kTotalRow, kTotalCol);
  s.game_score = static_cast<int32_t>(common::RoundHalfEven(s.total));
}

}  // namespace game
