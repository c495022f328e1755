// varn10 end to end: a BBS starts the real program with a DOOR.SYS and the caller's
// line on its standard input and output; the test plays the caller.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "door_run.h"

namespace {

using e2e::CellCol;
using e2e::CellRow;
using e2e::DoorRun;
using e2e::GameDir;
using e2e::NumberField;
using e2e::PassTitleAndInstructions;
using e2e::PlayGameToItsEnd;
using testing_support::CallerTerminal;

// Must be the date in VARNOK_TEST_CLOCK below, in the form the door writes to VARN.USR, because
// the tests compare that file whole.
constexpr const char* kToday = "12-22-2026";
// The record ends in 0, while a game played appends one ending in 1, which keeps the two apart in
// the comparisons.
const std::string kUserRecord = std::string("\"") + kToday + "\",\"Test Caller\",0\r\n";

// The rolls are a comma-separated list that starts again when used up: "1,2,3,4,5,6" gives 1 again
// on the 25th roll, and "3" gives 3 every time.
std::map<std::string, std::string> Env(const std::string& rolls) {
  return {
      {"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}, {"VARNOK_TEST_ROLLS", rolls}, {"TERM", "dumb"}};
}

// A game directory as a sysop sets it up: configuration, drop file and day log.
void PrepareDir(const GameDir& dir, const std::string& game_fields, bool with_user_file = true) {
  dir.Write("VARN.CFG", e2e::ConfigText(game_fields));
  dir.Write("DOOR.SYS", e2e::DoorSysText());
  // Without this file the door takes its first-run path and ends before a game can start.
  if (with_user_file) dir.Write("VARN.USR", kUserRecord);
}

// Call this last: it waits for the door to exit with code 0, so files read afterwards hold what
// the finished run left.
void EndThroughCredits(DoorRun& run) {
  ASSERT_TRUE(run.WaitForText("Press <ENTER> to continue:")) << run.terminal.Screen();
  run.Type("\r");
  EXPECT_EQ(run.WaitForExit(), 0);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after a match, so overlapping matches count: "aa" is found
  // twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Fills all 24 cells with rolls that cycle from 1 to 6, then checks the final board, the prompts
// after it and the files left behind.
TEST(GameEndToEnd, WholeGamePlayedFromTheBoard) {
  GameDir dir;
  PrepareDir(dir, "0,3,VARN.BUL");
  DoorRun run(dir.path(), "VARN.CFG FD", Env("1,2,3,4,5,6"));
  PassTitleAndInstructions(run);

  // Read the number, put it into the first pyramid with that cell free.
  bool filled[4][6] = {};
  // A changed field is the sign of a new roll. This works because neighbouring rolls in the cycle
  // differ, 6 to 1 included; a list with the same number twice running would stall the wait. Empty
  // at first, so the first roll counts as new.
  std::string previous;
  for (int turn = 0; turn < 24; ++turn) {
    ASSERT_TRUE(run.WaitFor([&](const CallerTerminal& t) {
      const std::string field = NumberField(t);
      return field[0] == ' ' && field[1] >= '1' && field[1] <= '6' && field != previous &&
             t.CursorRow() == 22 && t.CursorCol() == 41;
    })) << "turn "
        << turn << "\n"
        << run.terminal.Screen();
    previous = NumberField(run.terminal);
    const int k = previous[1] - '0';
    // The first six turns go to A, the next six to B: turn 7 rolls a 2, A's cell 2 is taken, so p
    // becomes 1.
    int p = 0;
    while (p < 4 && filled[p][k - 1]) ++p;
    // Stops the test before p = 4 could index past the last pyramid.
    ASSERT_LT(p, 4);
    filled[p][k - 1] = true;
    run.Type(std::string(1, static_cast<char>('A' + p)));
    // A filled cell shows '+', or '*' once its pyramid is cleared, so the last cell of a pyramid
    // needs the second form.
    ASSERT_TRUE(run.WaitFor([&](const CallerTerminal& t) {
      const uint8_t ch = t.Cell(CellRow(k), CellCol(p, k)).ch;
      return ch == '+' || ch == '*';
    })) << run.terminal.Screen();
  }

  ASSERT_TRUE(run.WaitForText("Thats all folks!")) << run.terminal.Screen();
  const CallerTerminal& t = run.terminal;
  // A cell scores ten times its number, so a full pyramid has 10 * (1 + 2 + 3 + 4 + 5 + 6) = 210.
  EXPECT_EQ(t.Text(14, 15, 4), " 210");
  EXPECT_EQ(t.Text(14, 34, 4), " 210");
  EXPECT_EQ(t.Text(14, 54, 4), " 210");
  EXPECT_EQ(t.Text(14, 74, 4), " 210");
  EXPECT_EQ(t.Text(17, 54, 5), " 7000");
  // The four pyramids make 840, and with the 7000 in the field to the left the total is 7840.
  EXPECT_EQ(t.Text(17, 74, 5), " 7840");
  EXPECT_EQ(NumberField(t), " 1");  // the fifth 1 ended the game
  EXPECT_NE(t.Row(20).find("Thats all folks!"), std::string::npos);
  EXPECT_TRUE(t.Cell(20, 14).blink);
  // Every pyramid cleared: blinking stars, A and C in 1 8 8 1 8 1, B and D the opposite.
  const int stars_ac[] = {1, 8, 8, 1, 8, 1};
  for (int p = 0; p < 4; ++p)
    for (int cell = 1; cell <= 6; ++cell) {
      const auto c = t.Cell(CellRow(cell), CellCol(p, cell));
      EXPECT_EQ(c.ch, '*');
      EXPECT_TRUE(c.blink);
      // Subtracting from 9 swaps the two colours: 9 - 1 = 8 and 9 - 8 = 1.
      const int colour = p % 2 == 0 ? stars_ac[cell - 1] : 9 - stars_ac[cell - 1];
      EXPECT_EQ(c.fg, colour) << char('A' + p) << cell;
    }

  run.Type("\r");
  ASSERT_TRUE(run.WaitForText("Would you like to view high scores Y/n ?"));
  run.Type("n");
  ASSERT_TRUE(run.WaitForText("Would you like to play another game Y/n ?"));
  run.Type("n");
  EndThroughCredits(run);

  EXPECT_NE(dir.Read("VARN.SCR").find("Test Caller"), std::string::npos) << dir.Read("VARN.SCR");
  // 7840 on the board, and 3000 more in the score file for clearing all four.
  EXPECT_NE(dir.Read("VARN.SCR").find("10840"), std::string::npos) << dir.Read("VARN.SCR");
  // Comparing the whole file shows that the old record is kept and exactly one is added.
  EXPECT_EQ(dir.Read("VARN.USR"), kUserRecord + "\"" + kToday + "\",\"Test Caller\",1\r\n");
  // The drop file was written back (in CR LF lines).
  EXPECT_NE(dir.Read("DOOR.SYS").find("Test Caller\r\n"), std::string::npos);
  EXPECT_TRUE(dir.Exists("VARN.BUL"));
}

TEST(GameEndToEnd, QuitCountsTheGameButScoresNothing) {
  GameDir dir;
  PrepareDir(dir, "0,3,VARN.BUL");
  DoorRun run(dir.path(), "VARN.CFG FD", Env("3"));
  PassTitleAndInstructions(run);
  ASSERT_TRUE(run.WaitFor([](const CallerTerminal& t) { return NumberField(t) == " 3"; }))
      << run.terminal.Screen();
  // Taken while the game is still open, as the reference for the comparison after quitting.
  const std::string score_file = dir.Read("VARN.SCR");  // created at start-up
  run.Type("A");
  // Row 10, column 13 is cell 3 of pyramid A, and a 3 is worth 30. Waiting for both makes sure
  // that there was a score to lose before "q" is typed.
  ASSERT_TRUE(run.WaitFor([](const CallerTerminal& t) {
    return t.Cell(10, 13).ch == '+' && t.Text(17, 74, 3) == " 30";
  })) << run.terminal.Screen();
  run.Type("q");
  EndThroughCredits(run);
  EXPECT_EQ(dir.Read("VARN.USR"), kUserRecord + "\"" + kToday + "\",\"Test Caller\",1\r\n");
  EXPECT_EQ(dir.Read("VARN.SCR"), score_file);
  // The drop file was written with bare LF, so a CR LF shows that quitting also writes it back.
  EXPECT_NE(dir.Read("DOOR.SYS").find("\r\n"), std::string::npos);
}

// With no VARN.USR the door creates one holding today's zero record, the same text the other tests
// write beforehand, and goes to the credits without offering the instructions.
TEST(GameEndToEnd, FirstRunWithoutDayLogTellsTheSysopAndEnds) {
  GameDir dir;
  PrepareDir(dir, "0,3,VARN.BUL", /*with_user_file=*/false);
  DoorRun run(dir.path(), "VARN.CFG FD", Env("1"));
  EndThroughCredits(run);
  EXPECT_NE(run.transcript.find("Inform your Sysop that the .USR file was deleted!"),
            std::string::npos);
  EXPECT_EQ(run.transcript.find("Would you like to view the instructions"), std::string::npos);
  EXPECT_EQ(dir.Read("VARN.USR"), kUserRecord);
  EXPECT_TRUE(dir.Exists("VARN.SCR"));
  EXPECT_TRUE(dir.Exists("VARN.WIN"));
}

// The second configuration field is the number of games per day; at 0 the refusal comes after the
// title and the instructions offer.
TEST(GameEndToEnd, NoGamesPerDayRefusesTheFirstGame) {
  GameDir dir;
  PrepareDir(dir, "0,0,VARN.BUL");
  DoorRun run(dir.path(), "VARN.CFG FD", Env("1"));
  PassTitleAndInstructions(run);
  ASSERT_TRUE(run.WaitForText("You have played the maximum number of games for today!"))
      << run.terminal.Screen();
  EXPECT_EQ(Count(run.transcript, "Number To Play"), 0u);
  // This ENTER answers the limit notice; the credits wait for one of their own.
  run.Type("\r");
  EndThroughCredits(run);
  // A refused game leaves no record in the day log.
  EXPECT_EQ(dir.Read("VARN.USR"), kUserRecord);
}

TEST(GameEndToEnd, BadGamesPerDayIsLoggedNotACrash) {
  GameDir dir;
  PrepareDir(dir, "0,lots,VARN.BUL");
  DoorRun run(dir.path(), "VARN.CFG FD", Env("1"));
  EXPECT_EQ(run.WaitForExit(), 1);  // the error trap's exit code
  EXPECT_FALSE(dir.Read("LINTEL.ERR").empty());
  // The bad field stops the run before the title is drawn.
  EXPECT_EQ(run.transcript.find("Varnok v1.0"), std::string::npos);
}

// Nothing typed: the instructions are skipped, the top list is shown and another game
// starts; the new game's board is clean.
TEST(GameEndToEnd, TimedOutAnswersAndAFreshSecondGame) {
  GameDir dir;
  PrepareDir(dir, "0,3,VARN.BUL");
  // A text of the test's own, so that its absence from the transcript later proves the
  // instructions were skipped.
  dir.Write("VARN.ANS", "HOW TO PLAY VARNOK\r\n");
  DoorRun run(dir.path(), "VARN.CFG FD", Env("2"), /*clock_control=*/true);
  ASSERT_TRUE(run.WaitFor([](const CallerTerminal& t) {
    return t.Row(23).find("ENTER") != std::string::npos;
  })) << run.terminal.Screen();
  run.Type("\r");
  // The cursor position is checked with the text, so the clock moves only when the prompt stands
  // complete and the cursor is at the answer.
  auto waiting_at = [&](const std::string& text, int row, int col) {
    return run.WaitFor([&](const CallerTerminal& t) {
      return t.Contains(text) && t.CursorRow() == row && t.CursorCol() == col;
    });
  };
  ASSERT_TRUE(waiting_at("view the instructions", 11, 63)) << run.terminal.Screen();
  // The timeout takes the answer in capitals: No at "y/N" here, Yes at the two "Y/n" prompts
  // further on.
  run.AdvanceClock(61000);

  // Four 2s into A..D, the fifth ends the game.
  for (char p : std::string("ABCD")) {
    ASSERT_TRUE(waiting_at("Number To Play", 22, 41)) << run.terminal.Screen();
    run.Type(std::string(1, p));
    ASSERT_TRUE(run.WaitFor([&](const CallerTerminal& t) {
      return t.Cell(10, CellCol(p - 'A', 2)).ch == '+';
    })) << run.terminal.Screen();
  }
  EXPECT_EQ(run.transcript.find("HOW TO PLAY VARNOK"), std::string::npos);
  ASSERT_TRUE(run.WaitForText("Thats all folks!")) << run.terminal.Screen();
  // Four 2s at 20 points each.
  EXPECT_EQ(run.terminal.Text(17, 74, 3), " 80");
  run.Type("\r");
  ASSERT_TRUE(waiting_at("view high scores", 11, 62)) << run.terminal.Screen();
  run.AdvanceClock(61000);
  ASSERT_TRUE(run.WaitForText("Varnok - Top Fourteen")) << run.terminal.Screen();
  run.Type("\r");
  ASSERT_TRUE(waiting_at("play another game", 11, 62)) << run.terminal.Screen();
  run.AdvanceClock(61000);

  // The second board: every number back, no marks, no scores.
  ASSERT_TRUE(waiting_at("Number To Play", 22, 41)) << run.terminal.Screen();
  const CallerTerminal& t = run.terminal;
  // Looks for the digits themselves, since a mark left from the first game would show as '+' in
  // cell 2.
  for (int p = 0; p < 4; ++p)
    for (int cell = 1; cell <= 6; ++cell)
      EXPECT_EQ(t.Cell(CellRow(cell), CellCol(p, cell)).ch, '0' + cell);
  EXPECT_EQ(t.Text(14, 15, 4), "    ");
  EXPECT_EQ(t.Text(17, 74, 4), "    ");
  run.Type("Q");
  EndThroughCredits(run);
  const std::string game = std::string("\"") + kToday + "\",\"Test Caller\",1\r\n";
  // Two records, one for the game played out and one for the game quit at its first roll.
  EXPECT_EQ(dir.Read("VARN.USR"), kUserRecord + game + game);
}

// "Y" at the offer shows the shipped instructions: one screen, then the game.
TEST(GameEndToEnd, InstructionsShowTheShippedScreen) {
  GameDir dir;
  PrepareDir(dir, "0,3,VARN.BUL");
  {
    // Binary mode keeps the file's bytes and line ends as shipped. If it cannot be opened, the
    // copy is empty and the wait for "How to play" fails.
    std::ifstream in(std::string(VARNOK_SOURCE_DIR) + "/game/VARN.ANS", std::ios::binary);
    dir.Write("VARN.ANS", std::string(std::istreambuf_iterator<char>(in), {}));
  }
  DoorRun run(dir.path(), "VARN.CFG FD", Env("5"));
  ASSERT_TRUE(run.WaitFor([](const CallerTerminal& t) {
    return t.Row(23).find("ENTER") != std::string::npos;
  })) << run.terminal.Screen();
  run.Type("\r");
  ASSERT_TRUE(run.WaitForText("Would you like to view the instructions ? y/N"));
  run.Type("y");
  ASSERT_TRUE(run.WaitFor([](const CallerTerminal& t) {
    return t.Contains("How to play") && t.Row(23).find("ENTER") != std::string::npos;
  })) << run.terminal.Screen();
  EXPECT_TRUE(run.terminal.Contains("Press a pyramid letter A to D"));
  EXPECT_EQ(run.transcript.find("(E) to Exit"), std::string::npos);  // no second page
  run.Type("\r");
  // The roll in the number field shows that one ENTER led from the instructions to the board.
  ASSERT_TRUE(run.WaitFor([](const CallerTerminal& t) { return NumberField(t) == " 5"; }))
      << run.terminal.Screen();
  run.Type("q");
  EndThroughCredits(run);
}

// With one game a day, another game is not offered: the limit is said at once, and the
// credits send the caller back until tomorrow.
TEST(GameEndToEnd, PlayAgainStopsAtTheDailyLimit) {
  GameDir dir;
  PrepareDir(dir, "0,1,VARN.BUL");
  DoorRun run(dir.path(), "VARN.CFG FD", Env("6"));
  PassTitleAndInstructions(run);
  // Uses up the one game allowed, so the limit notice takes the place of the offer of another.
  PlayGameToItsEnd(run);
  ASSERT_TRUE(run.WaitForText("Would you like to view high scores Y/n ?"));
  run.Type("N");
  ASSERT_TRUE(run.WaitForText("You have played the maximum number of games for today!"))
      << run.terminal.Screen();
  run.Type("\r");
  ASSERT_TRUE(run.WaitForText("Come back tomorrow for more games")) << run.terminal.Screen();
  EndThroughCredits(run);
  // The caption appears once per board, not once per turn, so a count of 1 means that no second
  // board was drawn.
  EXPECT_EQ(Count(run.transcript, "Number To Play"), 1u);
  EXPECT_EQ(run.transcript.find("play another game"), std::string::npos);
}

}  // namespace
