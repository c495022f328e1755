// The door's program flow: start-up, the title and instructions, the game loop, the
// post-game questions, the daily limit and the way out.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/text.h"
#include "door/display.h"
#include "door/draw.h"
#include "door/exit.h"
#include "door/input.h"
#include "door/player_name.h"
#include "door/startup.h"
#include "game/data_files.h"
#include "game/flow.h"
#include "game/league_screen.h"
#include "platform/files/files.h"
#include "platform/os/system.h"

namespace game {

namespace {

// Takes PrintAt's arguments in another order, so that colour and position come first and the
// rarely used ones can be left out. Note that new_line and centre come before blink.
void Print(door::Door& d, std::string_view text, int fg, int row, int col, int new_line = 0,
           int centre = 0, int blink = 0, int markup = 0) {
  door::PrintAt(d, text, fg, 0, blink, 0, row, col, new_line, centre, 0, markup);
}

void Centred(door::Door& d, std::string_view text, int fg, int row) {
  Print(d, text, fg, row, 1, 1, 1);
}

// One key with the game's usual settings; the answer upper-cased.
std::string ReadKey(door::Door& d, int row, int col, int echo_fg, std::string prompt = "",
                    int prompt_fg = 0) {
  // The answer comes back in the shared d.state.input_text, so it is copied out before any other
  // prompt can run.
  door::InputLine(d, 1, 60, echo_fg, 0, 1, std::move(prompt), prompt_fg, 0, row, col, 1);
  return common::ToUpper(d.state.input_text);
}

void FilledBox(door::Door& d, int top, int left, int bottom, int right) {
  door::BOXIT(d, top, left, bottom, right, 1, 9, 0, 12, 0, ' ', 0);
}

void EmptyBox(door::Door& d, int top, int left, int bottom, int right) {
  door::BOXIT(d, top, left, bottom, right, 1, 9, 0, 0, 0, ' ', 0);
}

// A question in the middle box of a cleared screen.
std::string AskInBox(door::Door& d, std::string_view question, int markup, int answer_col) {
  FilledBox(d, 10, 12, 12, 66);
  Print(d, question, 13, 11, 1, 1, 1, 0, markup);
  return ReadKey(d, 11, answer_col, 0);
}

// What the credits tell the caller of today's games.
std::string GamesLeftText(std::optional<float> left) {
  if (!left) return "Come back soon for more games";
  if (*left <= 0) return "Come back tomorrow for more games";
  const long long games = static_cast<long long>(std::min<double>(std::ceil(*left), 1e9));
  return "You may play " + std::to_string(games) + (games == 1 ? " more game" : " more games") +
         " today";
}

bool Exists(std::string_view name) {
  return platform::FindDataFile(name).has_value();
}

}  // namespace

void RunGameDoor(GameDoor& g, const std::string& command_tail) {
  door::Door& d = g.door;
  d.state.door_title = "Varnok";
  d.state.door_version = " v1.0";
  d.state.inactivity_limit = 180;
  door::DoorStartup(d, command_tail);
  g.caller_name = door::PlayerName(d);  // the real name, or the alias with ALIAS
  d.before_exit = [&g] { RecordGameInPlay(g); };
  door::ClearScreenAtStart(d);  // the drop file's word on ANSI: the detection comes later
  ReadGameSettings(g, command_tail);
  CheckDataFilesUsable(g);  // a game played to its end must be kept

  if (!Exists("VARN.WIN")) CreateWinnersFile(g);
  ReadWinnersFile(g);
  g.start_directory = platform::CurrentDirectory();

  d.caller.color_enabled = -1;
  door::DetectAnsi(d);
  g.games_counted = 0;
  if (!Exists("VARN.SCR")) CreateScoreFile(g);
  if (!Exists("VARN.USR")) {
    g.user_file_missing = 1;
    ResetUserFile(g);  // shows its notice and ends through QuitGame
  }

  ShowTitle(g);
  d.state.activity = "Asked about the instructions";
  door::ClearScreen(d, 0);
  FilledBox(d, 10, 12, 12, 66);
  Print(d, " Would you like to view the instructions ? y/N  ", 13, 11, 1, 0, 1, 0, 1);
  // Only "Y" shows them; the time-out answer "-1" is a no.
  if (ReadKey(d, 11, 63, 0) == "Y") ShowInstructions(g);

  for (;;) NewGame(g);
}

void RecordGameInPlay(GameDoor& g) {
  if (g.score_due) {
    if (const int bulletin_error = MergeFinishedGame(g); bulletin_error != 0)
      TrapBulletinError(g, bulletin_error);
  }
  if (g.count_due) AppendUserRecord(g);
}

void ShowTitle(GameDoor& g) {
  door::Door& d = g.door;
  d.state.activity = "At the title screen";
  Centred(d, "Welcome to Varnok", 14, 2);
  Centred(d, "A game of four pyramids and one die", 15, 4);
  Centred(d, "Fill four pyramids before a number comes up five times.", 10, 10);
  Centred(d, "Brought to you by " + d.state.bbs_name, 10, 11);
  EmptyBox(d, 6, 26, 8, 52);
  Print(d, "Varnok v1.0", 13, 7, 31, 1);
  door::LINES(d, 13, 17, 46, "H", 0, 2, 0, 0, 13, 0);
  door::PressEnter(d);
  door::ClearScreen(d, 0);
}

void ShowInstructions(GameDoor& g) {
  door::Door& d = g.door;
  d.state.activity = "Reading the instructions";
  door::ClearScreen(d, 0);
  // Without VARN.ANS the instructions are passed over with no message and the flow goes on.
  if (const auto path = platform::FindDataFile("VARN.ANS"))
    door::DisplayTextFile(d, path->string(), 1, 0);
  door::ClearScreen(d, 0);
}

void NewGame(GameDoor& g) {
  door::Door& d = g.door;
  // Stops before a game once the count has reached the limit: with a limit of 3, counts 0 to 2
  // pass and 3 does not. A limit of 0 lets no game start.
  if (!(g.games_counted < g.max_games_per_day)) MaxGamesReached(g);
  CountGamesToday(g);  // continues at MaxGamesReached when the limit is reached
  door::ClearScreen(d, 0);
  d.state.activity = "Playing a game";
  ReadScoreFile(g);
  DrawBoardScreen(g);
  ResetGame(g.game);
  // Set before the first roll, so that a hang-up at the first prompt already costs a game.
  g.count_due = true;
  if (NextRoll(g) == GameEnd::kQuit) {
    // A quit game counts for the daily limit but never reaches the score file.
    AppendUserRecord(g);
    // GameOver below must see only games that ran out, which holds because QuitGame does not come
    // back.
    QuitGame(g);
  }
  GameOver(g);
}

GameEnd NextRoll(GameDoor& g) {
  for (;;) {
    RollNumber(g);
    // Tested before the prompt, so the number that ends the game is never offered for placing.
    if (RollEndsGame(g.game)) return GameEnd::kRanOut;
    if (TurnPrompt(g) == TurnOutcome::kQuit) return GameEnd::kQuit;
  }
}

void GameOver(GameDoor& g) {
  door::Door& d = g.door;
  g.score_due = true;  // the game reached its end: it is scored whatever happens now
  // TurnPrompt normally draws the number, but the last roll never gets there, so it is drawn here.
  Print(d, g.game.number_to_play_text, 15, kNumberRow, kNumberCol);
  door::CLREOL(d, 22, 1, 0);
  FilledBox(d, 19, 1, 21, 40);
  Print(d, "Thats all folks!", 13, 20, 14, 1, 0, 1);
  // Both due flags are still set during this wait, so a hang-up here leaves the recording to
  // RecordGameInPlay.
  door::PressEnter(d);
  UpdateScores(g);
  AppendUserRecord(g);
  PostGameMenu(g);
}

void PostGameMenu(GameDoor& g) {
  door::Door& d = g.door;
  // Only "N" declines: the time-out answer shows the list and starts another game.
  d.state.activity = "Between games";
  door::ClearScreen(d, 0);
  if (AskInBox(d, " Would you like to view high scores Y/n ? ", 0, 62) != "N") ShowTopList(g);
  OfferLeagueScores(g);  // only for a board in a league
  // Another game is offered only when one may start today.
  if (const auto left = GamesLeftToday(g); left && *left <= 0) MaxGamesReached(g);
  door::ClearScreen(d, 0);
  if (AskInBox(d, " Would you like to play another game Y/n ? ", 0, 62) == "N") QuitGame(g);
  door::ClearScreen(d, 0);
}

void MaxGamesReached(GameDoor& g) {
  door::Door& d = g.door;
  d.state.activity = "Played today's games";
  door::ClearScreen(d, 0);
  FilledBox(d, 10, 7, 14, 73);
  Centred(d, "You have played the maximum number of games for today!", 13, 12);
  door::NewLines(d, 10);
  door::PressEnter(d);
  QuitGame(g);
}

void QuitGame(GameDoor& g) {
  ShowCredits(g);
  // ReadGameSettings has already closed and dropped a configuration it found open, so this acts
  // only on one still held.
  if (g.door.config) {
    g.door.config->Close();
    g.door.config.reset();
  }
  door::DoorExit(g.door, "Y");
}

void ShowCredits(GameDoor& g) {
  door::Door& d = g.door;
  d.state.activity = "Leaving (credits)";
  door::ClearScreen(d, 0);
  EmptyBox(d, 2, 26, 4, 52);
  Print(d, "Varnok v1.0", 13, 3, 31, 1);
  Centred(d, "Thank you for playing", 14, 6);
  Centred(d, GamesLeftText(GamesLeftToday(g)), 15, 8);
  Centred(d, "Varnok v1.0", 14, 12);
  Centred(d, "Four pyramids, six numbers, one roll at a time", 10, 14);
  Centred(d, "The month's best player is named in the winners list", 10, 15);
  Centred(d, "Returning you to " + d.state.bbs_name, 15, 18);
  door::LINES(d, 10, 17, 46, "H", 0, 2, 0, 0, 13, 0);
  ReadKey(d, 23, 27, 15, "Press <ENTER> to continue:", 14);
  door::ClearScreen(d, 0);
}

}  // namespace game
