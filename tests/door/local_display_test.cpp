// F9 switches the sysop's own terminal off and on; the local screen it shows stays whole
// all the while, because the watchers see it and the shell and the chat put it back. Any
// sequence of F9, F10 (chat) and F5 (shell) at a prompt leaves the caller's screen and
// the local screen as they were.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "door/display.h"
#include "door/draw.h"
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

// The sysop's keys by name, as the local keyboard gives them.
std::string Key(const std::string& name) {
  if (name == "F5") return std::string("\0?", 2);
  if (name == "F9") return std::string("\0C", 2);
  if (name == "F10") return std::string("\0D", 2);
  if (name == "ESC") return "\x1b";
  if (name == "ENTER") return "\r";
  ADD_FAILURE() << "no key " << name;
  return {};
}

// Everything the caller's terminal shows on rows 1..23, colours and cursor included.
std::string CallerView(const CallerTerminal& t) {
  std::string view;
  for (int row = 1; row <= 23; ++row) {
    view += t.Row(row) + "\n";
    for (int col = 1; col <= 80; ++col) {
      const auto cell = t.Cell(row, col);
      view += static_cast<char>('a' + cell.fg);
      view += static_cast<char>('a' + cell.bg);
      view += cell.blink ? '*' : '.';
    }
    view += "\n";
  }
  return view + "cursor " + std::to_string(t.CursorRow()) + "," + std::to_string(t.CursorCol());
}

// The local screen, all 25 rows, and its cursor.
std::string LocalView(const door::Door& d) {
  const auto& screen = d.console.screen();
  return screen.DumpBin() + "cursor " + std::to_string(screen.CursorRow()) + "," +
         std::to_string(screen.CursorCol()) + (screen.CursorVisible() ? " shown" : " hidden");
}

struct KeysCase {
  const char* name;
  const char* keys;  // key names, blank-separated
  bool shown_after;  // the sysop's terminal shows the screen at the end
};

class SysopKeysAtAPrompt : public ::testing::TestWithParam<KeysCase> {
 protected:
  SysopKeysAtAPrompt() : td(Options()) {
    auto& d = *td;
    d.caller.minutes_allowed = 60;
    d.caller.logon_minute = 15 * 60;
    d.state.door_start_minute = 15 * 60;
    d.run_shell = [] { return 0; };
    // A screen of the game's kind: a cleared screen, a filled box, colours, a blinking
    // mark and a line on row 23, which the press-ENTER prompts clear.
    door::ClearScreen(d, 0);
    door::BOXIT(d, 2, 5, 6, 40, 1, 9, 0, 12, 0, ' ', 0);
    door::PrintAt(d, std::string_view("Number To Play"), 14, 0, 0, 0, 17, 5, 0, 0, 0, 0);
    door::PrintAt(d, std::string_view(" 4"), 15, 0, 0, 0, 17, 22, 0, 0, 0, 0);
    door::PrintAt(d, std::string_view("*"), 12, 0, 1, 0, 9, 11, 0, 0, 0, 0);
    door::PrintAt(d, std::string_view("Scores 120 ` 80"), 10, 1, 0, 0, 14, 50, 0, 0, 0, 0);
    door::PrintAt(d, std::string_view("The bottom row of the caller's screen"), 11, 0, 0, 0, 23, 20,
                  0, 0, 0, 0);
  }
  static TestDoorOptions Options() {
    TestDoorOptions options;
    options.make_console = [] { return std::make_unique<ScriptedConsole>(); };
    return options;
  }
  ScriptedConsole& keys() { return static_cast<ScriptedConsole&>(*td.console); }

  TestDoor td;
  CallerTerminal caller;
};

TEST_P(SysopKeysAtAPrompt, LeaveBothScreensAsTheyWere) {
  std::string caller_before, local_before, caller_after, local_after;
  keys().Add("", [&] {
    caller.Feed(td.ReadCaller());
    caller_before = CallerView(caller);
    local_before = LocalView(*td);
  });
  std::istringstream names(GetParam().keys);
  for (std::string name; names >> name;) keys().Add(Key(name));
  keys().Add("", [&] {
    caller.Feed(td.ReadCaller());
    caller_after = CallerView(caller);
    local_after = LocalView(*td);
    door::PresentOutput(*td);
  });
  keys().Add("\r");
  // The board's prompt: one key, a minute, at row 22, column 41.
  door::InputLine(*td, 1, 60, 9, 0, 1, "", 9, 0, 22, 41, 1);
  EXPECT_TRUE(keys().Done());
  EXPECT_EQ(td->state.input_text, "");

  EXPECT_EQ(caller_after, caller_before);
  EXPECT_EQ(local_after, local_before);
  // Only the sysop's own terminal follows F9 (a chat shows locally, and leaves the
  // display as it found it).
  EXPECT_EQ(td->caller.local_display, GetParam().shown_after ? -1 : 0);
  EXPECT_EQ(td->console.TerminalShown(), GetParam().shown_after);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SysopKeysAtAPrompt,
    ::testing::Values(KeysCase{"DisplayOff", "F9", false},
                      KeysCase{"DisplayOffAndOn", "F9 F9", true},
                      KeysCase{"OffThenChat", "F9 F10 ESC ENTER", false},
                      KeysCase{"OffThenShell", "F9 F5 ENTER", false},
                      KeysCase{"OffAndOnThenChatThenShell", "F9 F9 F10 ESC ENTER F5 ENTER", true},
                      KeysCase{"ChatThenOffThenShellThenOn", "F10 ESC ENTER F9 F5 ENTER F9", true},
                      KeysCase{"OffChatOnChat", "F9 F10 ESC ENTER F9 F10 ESC ENTER", true},
                      KeysCase{"OffDuringAChat", "F10 F9 ESC ENTER", true},
                      KeysCase{"ShellThenOffThenChat", "F5 ENTER F9 F10 ESC ENTER", false}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

}  // namespace
