// The league's top fourteen under the league's last winner, drawn like the board's own
// top list: its rules and rows, three columns (player, board, score) instead of two.
#include "game/league_screen.h"

#include <exception>
#include <optional>
#include <string>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/score_file.h"
#include "common/text.h"
#include "door/display.h"
#include "door/draw.h"
#include "door/input.h"
#include "league/files/config.h"
#include "league/files/league_files.h"
#include "platform/files/files.h"

namespace game {

namespace {

constexpr size_t kListLength = 14;

// Columns of the list: the player, the board, the score text (8 wide, right-aligned).
constexpr int kNameCol = 12;
constexpr int kBoardCol = 39;
constexpr int kScoreCol = 61;

void Print(door::Door& d, std::string_view text, int fg, int row, int col, int new_line = 0,
           int centre = 0) {
  door::PrintAt(d, text, fg, 0, 0, 0, row, col, new_line, centre, 0, 0);
}

void Rule(door::Door& d, int row) {
  int r = row, col = 10, length = 62;
  door::LINES(d, r, col, length, "H", 0, 1, 0, 0, 9, 0);
}

// The text cut to `width` bytes, so that a column never runs into the next.
std::string Cut(const std::string& text, size_t width) {
  return text.size() <= width ? text : text.substr(0, width);
}

// A league file's bytes; nothing when it is missing or cannot be read (the league's
// screen is no reason to end a caller's session).
std::optional<std::string> ReadLeagueFile(std::string_view name) {
  const auto path = platform::FindDataFile(name);
  if (!path) return std::nullopt;
  try {
    return platform::ReadWholeFile(*path);
  } catch (const common::BasicError&) {
    return std::nullopt;
  }
}

league::LeagueTableFile ReadTable(std::string_view name) {
  const auto bytes = ReadLeagueFile(name);
  return bytes ? league::ParseTableFile(*bytes, kListLength) : league::LeagueTableFile{};
}

// The league's name as this board's VARNLEAG.CFG gives it; empty when it cannot be read.
std::string ConfiguredLeague() {
  try {
    return league::ReadConfig().league;
  } catch (const std::exception&) {
    return "";
  }
}

std::string Centred(const std::string& text, size_t width) {
  if (text.size() >= width) return text;
  const size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
}

}  // namespace

bool InLeague() {
  return platform::FindDataFile(league::kConfigFileName).has_value();
}

void OfferLeagueScores(GameDoor& g) {
  if (!InLeague()) return;
  door::Door& d = g.door;
  door::ClearScreen(d, 0);
  door::BOXIT(d, 10, 12, 12, 66, 1, 9, 0, 12, 0, ' ', 0);
  Print(d, " Would you like to view league scores Y/n ? ", 13, 11, 1, 1, 1);
  door::InputLine(d, 1, 60, 0, 0, 1, "", 0, 0, 11, 63, 1);
  // Only "N" declines, as at the board's own list: the time-out answer shows it.
  if (common::ToUpper(d.state.input_text) != "N") ShowLeagueList(g);
}

void ShowLeagueList(GameDoor& g) {
  door::Door& d = g.door;
  d.state.activity = "Looking at the league list";
  const league::LeagueTableFile current = ReadTable(league::kTableFileName);
  const auto winners_bytes = ReadLeagueFile(league::kWinnersFileName);
  const auto winners = winners_bytes ? league::ParseWinnersFile(*winners_bytes, 1)
                                     : std::vector<league::LeagueWinner>{};
  // While the new month's table holds nobody (on the 1st, before anyone has played), the
  // month that closed last is shown: its final table, under its winner.
  league::LeagueTableFile final_table;
  if (current.sequence != 0 && current.rows.empty())
    final_table = ReadTable(league::kFinalTableFileName);
  const bool show_final = !final_table.rows.empty() && final_table.league == current.league &&
                          final_table.month < current.month;
  const league::LeagueTableFile& table = show_final ? final_table : current;
  // The winner above the final table is its month's; until the league has named it (on
  // the 2nd) its best player is shown as the month's leader.
  std::optional<league::LeagueWinner> winner;
  bool leader = false;
  if (!winners.empty() && (!show_final || winners.front().month == table.month))
    winner = winners.front();
  if (show_final && !winner) {
    const league::LeagueRow& top = table.rows.front();
    winner = league::LeagueWinner{table.month, top.score, top.date, top.board, top.name};
    leader = true;
  }

  door::ClearScreen(d, 0);
  std::string league_name = ConfiguredLeague();
  if (league_name.empty()) league_name = current.league.empty() ? "Varnok League" : current.league;
  Print(d, Centred(league_name + " - League Top Fourteen", 73), 13, 1, 2);
  Rule(d, 2);
  Print(d, leader ? "Last months leader was " : "Last months winner was ", 9, 3, 23);
  Print(d, Cut(winner ? winner->name : "No Winner", 34), 13, 3, 46);
  Print(d, "with a score of", 9, 4, 26);
  Print(d, common::NumberText(winner ? winner->score : 0), 13, 4, 42);
  Print(d, "points!", 9, 4, 49);
  if (winner) Print(d, "(" + Cut(winner->board, 20) + ")", 13, 4, 57);
  Rule(d, 5);
  Print(d,
        std::string(10, ' ') + "Player" + std::string(21, ' ') + "Board" + std::string(20, ' ') +
            "Score" + std::string(12, ' '),
        13, 6, 2);
  Rule(d, 7);
  // The lines leave the cursor on row 6.
  door::NewLines(d, 2);
  for (const league::LeagueRow& row : table.rows) {
    Print(d, Cut(row.name, kBoardCol - kNameCol - 1), 13, 0, kNameCol);
    Print(d, Cut(row.board, kScoreCol - kBoardCol - 2), 13, 0, kBoardCol);
    Print(d, common::ScoreText(row.score), 13, 0, kScoreCol, 1);
  }
  // How fresh the table is, for the caller and the sysop alike.
  std::string note = "No league table has been received yet.";
  if (show_final)
    note = "Nobody in " + current.month + "'s table yet; " + table.month + "'s final table, made " +
           table.made;
  else if (current.sequence != 0)
    note = "League table of " + current.made + ", received " + current.received;
  Print(d, Cut(note, 79), 9, 22, 1, 0, 1);
  door::PressEnter(d);
}

}  // namespace game
