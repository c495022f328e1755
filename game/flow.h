#pragma once
// The game's program flow, the board and the roll, the play rules and the board screen.
#include <string>

#include "game/game_state.h"

namespace game {

// The whole run: start-up sequence, games, and the door exit (never returns normally;
// the door's end comes as door::ProgramEnd).
void RunGameDoor(GameDoor& g, const std::string& command_tail);

// The game's three fields after the framework's lines of the configuration file: from
// the still-open door.config, or, for a local run with a configuration path on the
// command line, from that file; otherwise the local defaults below. A missing or
// non-numeric games-per-day field goes to the error trap.
inline constexpr float kLocalGamesPerDay = 10;
inline constexpr const char* kLocalBulletinPath = "VARN.BUL";
void ReadGameSettings(GameDoor& g, const std::string& command_tail);

// Records the game in play (count_due, score_due) in the data files, as the door's exit
// does however the door ends.
void RecordGameInPlay(GameDoor& g);

void ShowTitle(GameDoor& g);
void ShowInstructions(GameDoor& g);
// One game from the daily-limit check to the post-game questions; returns when the
// caller wants another game.
void NewGame(GameDoor& g);
enum class GameEnd { kRanOut, kQuit };
GameEnd NextRoll(GameDoor& g);  // the turn cycle of one game
void GameOver(GameDoor& g);
void PostGameMenu(GameDoor& g);  // returns for another game
[[noreturn]] void MaxGamesReached(GameDoor& g);
[[noreturn]] void QuitGame(GameDoor& g);
void ShowCredits(GameDoor& g);

// Board and roll.
void ResetGame(GameState& s);
void RollNumber(GameDoor& g);
bool RollEndsGame(const GameState& s);  // the fifth roll of number_to_play

// Play rules.
enum class TurnOutcome { kPlaced, kQuit };
TurnOutcome TurnPrompt(GameDoor& g);
bool PlaceNumber(GameDoor& g, int pyramid, int cell);  // pyramid 0..3, cell 1..6; false: filled
void CheckPyramid(GameDoor& g, int pyramid);
void MarkPyramidCleared(GameDoor& g, int pyramid);
void ShowScores(GameDoor& g);

// Board screen.
void DrawBoardScreen(GameDoor& g);
struct CellPosition {
  int row, col, star_colour;
};
CellPosition CellAt(int pyramid, int cell);
// Screen fields of the board.
inline constexpr int kNumberRow = 17, kNumberCol = 22;
inline constexpr int kScoreRow = 14;
inline constexpr int kScoreCols[4] = {15, 34, 54, 74};
inline constexpr int kBonusRow = 17, kBonusCol = 54;
inline constexpr int kTotalRow = 17, kTotalCol = 74;
inline constexpr int kAnswerRow = 22, kAnswerCol = 40, kAnswerCursorCol = 41;

}  // namespace game
