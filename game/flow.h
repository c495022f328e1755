#pragma once
// The game's program flow, the board and the roll, the play rules and the board screen.
#include "game/game_state.h"

namespace game {

// The whole run: start-up sequence, games, and the door exit (never returns normally;
// the door's end comes as door::ProgramEnd).
void RunGameDoor(GameDoor& g, const std::string& command_tail);

void ShowTitle(GameDoor& g);
void ShowInstructions(GameDoor& g);
void NewGame(GameDoor& g);
[[noreturn]] void MaxGamesReached(GameDoor& g);
[[noreturn]] void QuitGame(GameDoor& g);
void ShowCredits(GameDoor& g);

// Board and roll.
void ResetGame(GameState& s);
void RollNumber(GameDoor& g);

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

}  // namespace game
