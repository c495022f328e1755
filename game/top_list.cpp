// The on-screen list of the month's best fourteen, headed by last month's winner.
#include <string>

#include "common/score_file.h"
#include "door/display.h"
#include "door/draw.h"
#include "door/input.h"
#include "game/data_files.h"

namespace game {

namespace {

constexpr size_t kTopListLength = 14;

void Print(door::Door& d, std::string_view text, int fg, int row, int col, int new_line = 0) {
  door::PrintAt(d, text, fg, 0, 0, 0, row, col, new_line, 0, 0, 0);
}

void Rule(door::Door& d, int row) {
  int r = row, col = 18, length = 46;
  door::LINES(d, r, col, length, "H", 0, 1, 0, 0, 9, 0);
}

}  // namespace

void ShowTopList(GameDoor& g) {
  door::Door& d = g.door;
  d.state.activity = "Looking at the top list";
  door::ClearScreen(d, 0);
  Print(d, std::string(25, ' ') + "Varnok - Top Fourteen" + std::string(27, ' '), 13, 1, 2);
  Rule(d, 2);
  Print(d, "Last months winner was ", 9, 3, 23);
  Print(d, g.last_winner_name, 13, 3, 46);
  Print(d, "with a score of", 9, 4, 26);
  Print(d, g.last_winner_score_text, 13, 4, 42);
  Print(d, "points!", 9, 4, 49);
  Rule(d, 5);
  Print(d, std::string(18, ' ') + "Player" + std::string(31, ' ') + "Score" + std::string(19, ' '),
        13, 6, 2);
  Rule(d, 7);
  // The lines leave the cursor on row 6.
  door::NewLines(d, 2);

  auto& table = g.score_table;
  for (size_t i = 0; i < table.size(); ++i) {
    ScoreTableEntry& entry = table[i];
    Print(d, entry.name, 13, 0, 20);
    if (entry.score < 0) entry.score = 0;
    entry.score_text = common::ScoreText(entry.score);
    Print(d, entry.score_text, 13, 0, 54, 1);
    // The list stops at an unused entry: an empty name. Names that sort below "0"
    // ("-=Zed=-", " Jo") are players like any other and stay on the list.
    if (i + 1 == kTopListLength) break;
    if (i + 1 < table.size() && table[i + 1].name.empty()) break;
  }
  door::PressEnter(d);
}

}  // namespace game
