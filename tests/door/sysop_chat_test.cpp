// The sysop's chat and shell, run from inside an InputLine the way the keys arrive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/input.h"
#include "door/sysop.h"
#include "support/caller_terminal.h"
#include "support/scripted_console.h"
#include "support/test_door.h"

namespace {

using testing_support::CallerTerminal;
using testing_support::ScriptedConsole;
using testing_support::TestDoor;
using testing_support::TestDoorOptions;

const std::string kF5("\0?", 2);
const std::string kF10("\0D", 2);

TestDoorOptions Scripted(bool local_display = true) {
  TestDoorOptions options;
  options.local_display = local_display;
  options.make_console = [] { return std::make_unique<ScriptedConsole>(); };
  return options;
}

class SysopChatTest : public ::testing::Test {
 protected:
  explicit SysopChatTest(bool local_display = true) : td(Scripted(local_display)) {
    td->caller.minutes_allowed = 60;
    td->caller.logon_minute = 15 * 60;
    td->state.door_start_minute = 15 * 60;
    door::DrawStatusLine(*td);
  }
  ScriptedConsole& keys() { return static_cast<ScriptedConsole&>(*td.console); }
  // Passes with no local key, so that bytes from the caller are taken.
  void Pauses(int count) {
    for (int i = 0; i < count; ++i) keys().Add("");
  }
  void Ask() { door::InputLine(*td, 20, 0, 15, 0, 0, "Name? ", 11, 0, 1, 1, 1); }

  // Both screens as they stand when the sysop ends the chat.
  struct ChatScreens {
    std::string caller_bytes;
    std::string local_row3;
    std::string local_row4;
  };
  // The sysop's ESC ends the chat and ENTER the line after it; then the entry is asked
  // for. Returns what both screens showed at the ESC.
  ChatScreens EndChatAndAsk() {
    ChatScreens screens;
    keys().Add("\x1b", [&] {
      screens.caller_bytes = td.ReadCaller();
      screens.local_row3 = td->console.screen().RowText(3);
      screens.local_row4 = td->console.screen().RowText(4);
    });
    keys().Add("\r");
    keys().Add("\r");
    Ask();
    return screens;
  }

  TestDoor td;
};

TEST_F(SysopChatTest, SevenMinuteChatGivesTheTimeBackAndTheInputCarriesOn) {
  keys().Add("a");
  keys().Add("b");
  keys().Add(kF10);
  // The sysop types one key a minute for seven minutes, then ends the line.
  for (const char ch : std::string("hello x")) {
    keys().Add(std::string(1, ch), [this] { td.clock.AdvanceMs(60'000); });
  }
  keys().Add("\r", [this] { td.Type("caller\x1bmore\r"); });
  Pauses(14);
  // The sysop ends the chat; the caller's view is kept at that moment.
  std::string during;
  keys().Add("\x1b", [this, &during] { during = td.ReadCaller(); });
  keys().Add("\r");  // press ENTER after it
  keys().Add("c");
  keys().Add("\r");
  Ask();

  EXPECT_TRUE(keys().Done());
  EXPECT_EQ(td->state.input_text, "abc");
  EXPECT_EQ(td->state.chat_active, 0);
  EXPECT_EQ(td->caller.local_display, -1);
  EXPECT_EQ(td->caller.time_adjust, -7);
  door::DrawStatusLine(*td);
  EXPECT_EQ(td->caller.minutes_left, 60);
  EXPECT_EQ(td->console.screen().RowText(25).substr(69, 4), "  60");

  // Both sides typed into the chat; the caller's ESC was neither shown nor obeyed.
  CallerTerminal chat;
  chat.Feed(during);
  EXPECT_EQ(chat.Text(1, 1, 27), "Sysop CHAT active at 15:00 ");
  EXPECT_EQ(chat.Text(3, 1, 8), "hello x ");
  EXPECT_EQ(chat.Text(4, 1, 11), "callermore ");

  const std::string sent = td.ReadCaller();
  EXPECT_NE(sent.find("Sysop CHAT ended at 15:07"), std::string::npos);

  // The screen is put back and the interrupted entry goes on where it was.
  CallerTerminal terminal;
  terminal.Feed(sent);
  EXPECT_EQ(terminal.Text(1, 1, 10), "Name? abc ");
  EXPECT_EQ(td->console.screen().RowText(1).substr(0, 10), "Name? abc ");
}

TEST_F(SysopChatTest, ChatLinesFromBothSidesLandOnTheChatScreen) {
  keys().Add(kF10);
  keys().Add("H");
  keys().Add("i");
  keys().Add("\r", [this] { td.Type("yo\r"); });
  Pauses(4);
  const ChatScreens during = EndChatAndAsk();

  CallerTerminal terminal;
  terminal.Feed(during.caller_bytes);
  EXPECT_EQ(terminal.Text(1, 1, 26), "Sysop CHAT active at 15:00");
  EXPECT_EQ(terminal.Text(3, 1, 3), "Hi ");
  EXPECT_EQ(terminal.Text(4, 1, 3), "yo ");
  EXPECT_EQ(during.local_row3.substr(0, 3), "Hi ");
  EXPECT_EQ(during.local_row4.substr(0, 3), "yo ");
  EXPECT_EQ(td->state.input_text, "");
}

// A chat of `minutes`, one sysop key a minute, started from an InputLine.
void ChatFor(ScriptedConsole& keys, TestDoor& td, int minutes) {
  keys.Add(kF10);
  for (int i = 0; i < minutes; ++i) {
    keys.Add("m", [&td] { td.clock.AdvanceMs(60'000); });
  }
  keys.Add("\x1b");
  keys.Add("\r");
  keys.Add("\r");
}

TEST_F(SysopChatTest, ALongChatNeverRunsTheCallerOutOfTime) {
  td->caller.minutes_allowed = 5;
  door::DrawStatusLine(*td);
  ChatFor(keys(), td, 10);
  EXPECT_NO_THROW(Ask());
  EXPECT_TRUE(keys().Done());
  EXPECT_EQ(td->caller.time_adjust, -10);
  EXPECT_EQ(td->caller.minutes_left, 5);
}

TEST(SysopChatMidnight, ChatAcrossMidnightGivesBackItsMinutes) {
  TestDoorOptions options = Scripted();
  options.start = {2026, 12, 22, 23, 57, 0, 0};
  TestDoor td(options);
  auto& keys = static_cast<ScriptedConsole&>(*td.console);
  td->caller.minutes_allowed = 60;
  td->caller.logon_minute = 23 * 60 + 57;
  td->state.door_start_minute = 23 * 60 + 57;
  door::DrawStatusLine(*td);
  ChatFor(keys, td, 5);
  EXPECT_NO_THROW(door::InputLine(*td, 20, 0, 15, 0, 0, "", 11, 0, 1, 1, 1));
  EXPECT_EQ(td->caller.time_adjust, -5);
  door::DrawStatusLine(*td);
  EXPECT_EQ(td->caller.minutes_left, 60);
}

TEST_F(SysopChatTest, LongChatLinesWrapAtAWordOnBothScreens) {
  keys().Add(kF10);
  std::string text;
  for (int i = 0; i < 17; ++i) text += "word ";
  text += "end";
  for (const char ch : text) keys().Add(std::string(1, ch));
  const ChatScreens during = EndChatAndAsk();

  CallerTerminal terminal;
  terminal.Feed(during.caller_bytes);
  std::string first;
  for (int i = 0; i < 15; ++i) first += "word ";
  EXPECT_EQ(terminal.Row(3), first + std::string(5, ' '));
  EXPECT_EQ(terminal.Text(4, 1, 14), "word word end ");
  EXPECT_EQ(during.local_row3, terminal.Row(3));
  EXPECT_EQ(during.local_row4.substr(0, 14), "word word end ");
}

class SysopChatDisplayOff : public SysopChatTest {
 protected:
  SysopChatDisplayOff() : SysopChatTest(false) {}
};

TEST_F(SysopChatDisplayOff, ChatShowsLocallyThenTheDisplayIsOffAgain) {
  keys().Add(kF10);
  keys().Add("H");
  std::string local_row;
  keys().Add("\x1b", [this, &local_row] { local_row = td->console.screen().RowText(1); });
  keys().Add("\r");
  keys().Add("\r");
  Ask();
  EXPECT_EQ(local_row.substr(0, 20), "Sysop CHAT active at");
  EXPECT_EQ(td->caller.local_display, 0);
  // The screen the chat interrupted is back on the local screen too, for the watchers
  // and for when the display comes back.
  EXPECT_EQ(td->console.screen().RowText(1).substr(0, 6), "Name? ");
}

TEST_F(SysopChatTest, ShellSuspendsTheConsoleAndRedrawsForTheCaller) {
  int shells = 0;
  td->run_shell = [this, &shells] {
    ++shells;
    EXPECT_EQ(keys().suspends, 1);
    EXPECT_EQ(keys().resumes, 0);
    td.clock.AdvanceMs(10 * 60'000);  // ten minutes in the shell
    return 0;
  };
  keys().Add("x");
  keys().Add(kF5);
  keys().Add("\r");  // press ENTER when the sysop is back
  keys().Add("y");
  keys().Add("\r");
  Ask();

  EXPECT_EQ(shells, 1);
  EXPECT_EQ(keys().resumes, 1);
  EXPECT_EQ(td->state.input_text, "xy");
  // The shell's minutes count against the caller.
  EXPECT_EQ(td->caller.minutes_left, 50);
  const std::string sent = td.ReadCaller();
  const size_t away = sent.find("Sysop has exited to DOS ...");
  const size_t back = sent.find("I'm back. Thanks for waiting!");
  ASSERT_NE(away, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  EXPECT_LT(away, back);
  CallerTerminal terminal;
  terminal.Feed(sent);
  EXPECT_EQ(terminal.Text(1, 1, 9), "Name? xy ");
  const auto& screen = td->console.screen();
  EXPECT_EQ(screen.RowText(1).substr(0, 9), "Name? xy ");
  EXPECT_EQ(screen.WindowBottom(), 23);
  EXPECT_EQ(screen.RowText(25).substr(59, 9), "HOME=Help");
}

}  // namespace
