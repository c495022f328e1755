#pragma once
// The state of one game (the board, the roll counts, the scores) and the run state of
// the game door.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/score_file.h"
#include "door/door.h"

namespace game {

// One game: reset by ResetGame at the start of every game.
struct GameState {
  std::array<std::array<std::string, 6>, 4> cell_mark{};  // [pyramid A..D][cell 1..6]: "" or "*"
  std::array<std::string, 4> pyramid_cleared{"N", "N", "N", "N"};
  std::string any_pyramid_cleared = "N";
  std::array<float, 6> roll_count{};  // numbers 1..6
  float number_to_play = 0;
  std::string number_to_play_text;
  std::array<float, 4> pyramid_score{};
  float bonus = 0;
  float total = 0;
  int32_t game_score = 0;
};

// Draws u uniform in [0, 1) after reseeding from the moment of the roll. Tests put a
// scripted source here.
using RollSource = std::function<double(const common::CivilTime& now)>;
RollSource MakeClockSeededRollSource();
// Rolls 1..6 taken in turn from the list (u = (k - 0.5) / 6), repeating at its end.
RollSource MakeScriptedRollSource(std::vector<int> rolls);

// The screen score table of one game (rebuilt from the score file before every game).
struct ScoreTableEntry {
  std::string date;
  std::string name;
  int32_t score = 0;
  std::string score_text;
};

// What the game door keeps for the whole run.
struct GameDoor {
  explicit GameDoor(door::Door& d) : door(d) {}
  door::Door& door;

  std::string caller_name;
  float max_games_per_day = 0;
  std::string bulletin_path;
  std::string start_directory;
  float games_counted = 0;
  int user_file_missing = 0;

  std::string last_winner_name;
  int32_t last_winner_score = 0;
  std::string last_winner_score_text;

  std::vector<ScoreTableEntry> score_table;  // entry_count = score_table.size()
  std::string caller_has_entry = "N";

  GameState game;
  RollSource roll_source;

  // The game in play that the data files do not hold yet. However the door ends from
  // here (the caller hanging up included), a game that was started counts toward today's
  // games, and one that reached its end is scored too, so a bad game cannot be thrown
  // away by hanging up or the daily limit played past.
  bool count_due = false;  // AppendUserRecord clears it
  bool score_due = false;  // UpdateScores clears it once the score file holds the game
};

}  // namespace game
