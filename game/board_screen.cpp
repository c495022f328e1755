// The board screen: its fixed parts and the cell table.
#include <string>

#include "door/display.h"
#include "door/draw.h"
#include "game/flow.h"

namespace game {

namespace {

constexpr int kApexCols[4] = {11, 30, 50, 70};

// Takes the colour before the position, and row before column; the remaining arguments of PrintAt
// are zero for the whole board.
void Print(door::Door& d, std::string_view text, int fg, int row, int col) {
  door::PrintAt(d, text, fg, 0, 0, 0, row, col, 0, 0, 0, 0);
}

void FilledBox(door::Door& d, int top, int left, int bottom, int right, int frame_fg, int fill_fg) {
  door::BOXIT(d, top, left, bottom, right, 1, frame_fg, 0, fill_fg, 0, ' ', 0);
}

}  // namespace

// Indexes its tables unchecked, so pyramid must be 0 to 3 and cell 1 to 6. CellAt(1, 5) gives row
// 11, column 30 + 0 = 30 and colour 9 - 8 = 1.
CellPosition CellAt(int pyramid, int cell) {
  static constexpr int kRowOfCell[6] = {9, 10, 10, 11, 11, 11};
  // Offsets from the apex column: the rows hold one, two and three cells, four columns apart,
  // which makes the triangle.
  static constexpr int kColOffset[6] = {0, -2, 2, -4, 0, 4};
  // A and C blink 1, 8, 8, 1, 8, 1; B and D the opposite.
  static constexpr int kStarAC[6] = {1, 8, 8, 1, 8, 1};
  const int i = cell - 1;
  const bool ac = pyramid % 2 == 0;
  // Subtracting from 9 swaps the two colours, 1 and 8, so one table serves both pairs of pyramids.
  return {kRowOfCell[i], kApexCols[pyramid] + kColOffset[i], ac ? kStarAC[i] : 9 - kStarAC[i]};
}

// Draws labels and frames only, no values from the game state. Each box comes before the text
// inside it, since its blank fill would cover text already there.
void DrawBoardScreen(GameDoor& g) {
  door::Door& d = g.door;
  FilledBox(d, 3, 1, 5, 40, 9, 12);
  Print(d, "Varnok v1.0", 13, 4, 12);
  FilledBox(d, 6, 1, 12, 79, 8, 8);
  for (int p = 0; p < 4; ++p) Print(d, std::string(1, char('A' + p)), 9, 7, kApexCols[p]);
  // Cell numbers: the four apexes, then 2 and 3 of each pyramid, then 4 to 6.
  auto number = [&](int p, int cell) {
    const CellPosition at = CellAt(p, cell);
    // Adding to '0' yields one digit, enough for cells 1 to 6.
    Print(d, std::string(1, char('0' + cell)), 13, at.row, at.col);
  };
  for (int p = 0; p < 4; ++p) number(p, 1);
  for (int p = 0; p < 4; ++p)
    for (int cell = 2; cell <= 3; ++cell) number(p, cell);
  for (int p = 0; p < 4; ++p)
    for (int cell = 4; cell <= 6; ++cell) number(p, cell);
  for (int col : {20, 40, 60}) door::LINES(d, 6, int(col), 7, "V", 1, 1, 8, 0, 8, 0);
  door::LINES(d, 8, 1, 80, "H", 1, 1, 8, 0, 8, 0);
  FilledBox(d, 13, 1, 15, 79, 8, 8);
  static constexpr int kLabelCols[4] = {4, 23, 43, 63};
  for (int p = 0; p < 4; ++p) {
    Print(d, std::string(1, char('A' + p)) + " -", 13, kScoreRow, kLabelCols[p]);
    // Label and value columns must stay in step: for A, "Score" fills columns 8 to 12 and
    // kScoreCols puts the value at 15.
    Print(d, "Score", 9, kScoreRow, kLabelCols[p] + 4);
  }
  FilledBox(d, 16, 1, 18, 79, 8, 8);
  Print(d, "Bonus", 9, 17, 47);
  Print(d, "Total", 9, 17, 67);
  Print(d, "Number To Play", 13, 17, 4);
  Print(d, ">", 9, 17, 20);
  // Two prints make one word in two colours: "(Q)" ends at column 5 and "uit" follows at 6.
  Print(d, "(Q)", 13, 22, 3);
  Print(d, "uit", 9, 22, 6);
  Print(d, "Play", 9, 22, 33);
  Print(d, ">", 13, 22, 38);
}

}  // namespace game
