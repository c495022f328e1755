// Start-up: the command tail, the configuration file, the drop file through the real
// file system, and the ways start-up ends the door early.
#include "door/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "door/display.h"
#include "door/exit.h"
#include "door/input.h"
#include "fake_line.h"
#include "platform/os/signals.h"
#include "support/scripted_console.h"
#include "support/test_door.h"
#include "support/test_names.h"
#include "temp_dir.h"

namespace {

using door_testing::TempDir;
using testing_support::TestDoor;

// Sets an environment variable for the length of a test.
class ScopedEnv {
 public:
  // The value replaces one the host may already have; the destructor removes the variable and does
  // not bring an earlier value back.
  ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

struct TailCase {
  const char* tail;
  int irq;
  int fossil;
  bool local;
};

// A tail of just LOCAL is a request, while a path that merely contains it, as in
// c:\local\varn.cfg, is not. The digits need a "/" or "*" among the flags: "/12" and "12*" both
// give 12.
TEST(CommandTail, FlagsAreSubstringTestsOnTheWordsAfterThePath) {
  const TailCase cases[] = {
      {"c:\\door\\varn.cfg", 0, 0, false},
      // The configuration path itself never triggers a flag, whatever it holds.
      {"/usr/local/games/varnok/VARN.CFG FD", 0, 1, false},
      {"/usr/local/games/varnok/VARN.CFG", 0, 0, false},
      {"/bbs/fdoors/varn.cfg", 0, 0, false},
      {"/5bbs/varn.cfg", 0, 0, false},
      {"c:\\local\\varn.cfg *", 0, 0, false},
      {"varn.cfg fd", 0, 1, false},
      {"varn.cfg /12", 12, 0, false},
      {"varn.cfg /5 ", 5, 0, false},
      {"varn.cfg /5 FD", 5, 1, false},
      {"/bbs/varn.cfg   /7", 7, 0, false},
      {"C:\\VARN.CFG *", 0, 0, false},  // "*" alone: the flags' first two characters
      {"varn.cfg 12*", 12, 0, false},
      {"LOCAL", 0, 0, true},
      {"  local", 0, 0, true},
      {"varn.cfg local", 0, 0, true},
      {"local fd", 0, 1, true},
  };
  for (const auto& c : cases) {
    door::DoorState state;
    door::ReadCommandTail(state, c.tail);
    EXPECT_EQ(state.irq_number, c.irq) << c.tail;
    EXPECT_EQ(state.fossil_mode, c.fossil) << c.tail;
    EXPECT_EQ(door::LocalRequested(state), c.local) << c.tail;
  }
}

// Both tails must give 7: in the second the variable's value wins over the 3 typed after "/", and
// the token is matched although it is in small letters.
TEST(CommandTail, TheIrqVariableReplacesTheDigits) {
  ScopedEnv irq("IRQ", "7");
  for (const char* tail : {"varn.cfg *%IRQ%", "varn.cfg /3 %irq%"}) {
    door::DoorState state;
    door::ReadCommandTail(state, tail);
    EXPECT_EQ(state.irq_number, 7) << tail;
  }
  door::DoorState state;
  door::ReadCommandTail(state, "varn.cfg %IRQ%");  // neither "/" nor "*": not looked at
  EXPECT_EQ(state.irq_number, 0);
  // The stored tail is in capitals and still holds the token, so nothing was put in its place.
  EXPECT_EQ(state.command_tail, "VARN.CFG %IRQ%");
}

TEST(ConfigLine, TokensAreExpandedAfterUpperCasingAtTheirFirstOccurrence) {
  ScopedEnv drive("PCBDRIVE", "c:");
  ScopedEnv node("PCBNODE", "3");
  unsetenv("PCBDIR");
  EXPECT_EQ(
      door::DropFilePathFromConfig("  %pcbdrive%\\pcb%PCBDIR%\\%PCBNODE%\\%PCBNODE%door.sys "),
      "c:\\PCB\\3\\%PCBNODE%DOOR.SYS");
  // The same path in the case it was written in, for the error trap's report.
  EXPECT_EQ(door::DropFilePathAsWritten("  %pcbdrive%\\pcb%PCBDIR%\\%PCBNODE%\\%PCBNODE%door.sys "),
            "c:\\pcb\\3\\%PCBNODE%door.sys");
}

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : t({.remote = false}) {
    // The test door's ready-made caller and state are emptied, so what a test finds there was put
    // in by start-up, apart from the title, version and inactivity limit set below.
    t->caller = {};
    t->state = {};
    t->state.door_title = "Varnok";
    t->state.door_version = " v1.0";
    t->state.inactivity_limit = 180;
  }
  // Runs the start-up; true when it ended the program (with exit_code).
  bool Start(const std::string& tail) {
    // Only ProgramEnd counts as an ending; another exception passes through and fails the test.
    // Without an ending exit_code keeps its -1.
    try {
      door::DoorStartup(*t, tail);
      return false;
    } catch (const door::ProgramEnd& end) {
      exit_code = end.exit_code;
      return true;
    }
  }
  std::string Row(int row) { return t->console.screen().RowText(row); }

  // Declared before t, so the directory is set up first and outlives the door that works in it.
  TempDir dir;
  TestDoor t;
  int exit_code = -1;
};

// No missing.cfg is written, so a run that needed it would stop with error 53. The logon time
// 15:00 is minute 15 * 60 = 900 of the day.
TEST_F(StartupTest, LocalInLowerCaseNeedsNoConfigurationFile) {
  EXPECT_FALSE(Start("missing.cfg local"));
  const auto& c = t->caller;
  EXPECT_EQ(c.caller_name, "SysOp");
  EXPECT_EQ(c.first_name, "SysOp");
  EXPECT_EQ(c.local_mode, 1);
  EXPECT_EQ(c.minutes_allowed, 999);
  EXPECT_EQ(c.baud_text, "LOCAL");
  EXPECT_EQ(c.logon_time, "15:00");
  EXPECT_EQ(c.logon_minute, 900);
  EXPECT_EQ(c.last_call_date, "122226");
  EXPECT_EQ(c.ansi_enabled, -1);
  EXPECT_EQ(t->state.bbs_name, "Local");
  EXPECT_EQ(c.minutes_left, 999);  // the status line ran
  EXPECT_FALSE(t->config.has_value());
  EXPECT_EQ(t->line, nullptr);
}

TEST_F(StartupTest, AnEmptyTailShowsTheErrorScreenAndWritesNothing) {
  EXPECT_TRUE(Start("   "));
  EXPECT_EQ(Row(20).substr(19, 41), "No Configuration file has been specified!");
  EXPECT_NE(Row(8).find('#'), std::string::npos);
  EXPECT_FALSE(TempDir::Exists("LINTEL.ERR"));
}

// Error 53 is "File not found" in BASIC's numbering. The date and time come from the fake clock,
// so the whole record can be compared.
TEST_F(StartupTest, AMissingConfigurationFileIsError53) {
  EXPECT_TRUE(Start("varn.cfg"));
  EXPECT_EQ(exit_code, door::kErrorTrapExitCode);
  EXPECT_EQ(TempDir::Read("LINTEL.ERR"),
            "Lintel: ERROR #  53  in Line 1000  ON 12-22-2026 AT 15:00:01\r\n");
}

// Start-up needs four lines here: drop file path, board name, and the sysop's first and last name.
// With three, the fourth read runs past the end. Getting 62 and not 53 also shows that the
// mixed-case file name was found.
TEST_F(StartupTest, AConfigurationFileOfThreeLinesIsError62) {
  TempDir::Write("Varn.Cfg", "DOOR.SYS\r\nMy BBS\r\nJane\r\n");
  EXPECT_TRUE(Start("Varn.Cfg"));
  EXPECT_EQ(exit_code, door::kErrorTrapExitCode);
  EXPECT_EQ(TempDir::Read("LINTEL.ERR"),
            "Lintel: ERROR #  62  in Line 1000  ON 12-22-2026 AT 15:00:01\r\n");
  EXPECT_EQ(Row(20).substr(19, 31), "Input Past End  Aborting.......");
}

TEST_F(StartupTest, AnUnknownDropFileIsAConfigurationError) {
  TempDir::Write("varn.cfg", "C:\\BBS\\MYDOOR.TXT\r\nMy BBS\r\nJane\r\nSysop\r\n");
  EXPECT_TRUE(Start("varn.cfg"));
  EXPECT_EQ(exit_code, 0);
  bool shown = false;
  // The row is left open, but rfind at position 0 demands that the message begins in column 1.
  for (int row = 1; row <= 25; ++row) shown |= Row(row).rfind("Configuration error!", 0) == 0;
  EXPECT_TRUE(shown);
  EXPECT_FALSE(TempDir::Exists("LINTEL.ERR"));
}

TEST_F(StartupTest, AMissingDropFileIsReportedAndTrapped) {
  TempDir::Write("varn.cfg", "door.sys\r\nMy BBS\r\nJane\r\nSysop\r\n");
  EXPECT_TRUE(Start("varn.cfg"));
  EXPECT_EQ(exit_code, door::kErrorTrapExitCode);
  EXPECT_EQ(TempDir::Read("LINTEL.ERR").substr(0, 36), "Lintel: ERROR #  53  in Line 30  ON ");
}

// A DOOR.SYS with the lines the door uses.
std::string DoorSys() {
  // Other tests swap "19200" and "JOHN DOE" by searching for the text, so both must stay in this
  // list; a failed search would make replace throw.
  const char* lines[] = {"COM1:",
                         "19200",
                         "8",
                         "3",
                         "38400",
                         "Y",
                         "N",
                         "Y",
                         "N",
                         "JOHN DOE",
                         "SPRINGFIELD, IL",
                         "217 555-1212",
                         "217 555-1313",
                         "SECRET",
                         "100",
                         "42",
                         "01/15/94",
                         "5400",
                         "90",
                         "GR"};
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// The board name loses its outer blanks, lines three and four join as "Jane Sysop", and the reader
// is left at line five, so the game's first Next() gives "3".
TEST_F(StartupTest, ADoorSysRunOpensTheLineAndLeavesTheGameItsLines) {
  // Writing to a socket whose far end has closed raises SIGPIPE, which by default would kill the
  // test program at the send below.
  platform::InstallSignalHandlers();
  TempDir::Write("varn.cfg", "door.sys\r\n  My BBS \r\nJane\r\nSysop\r\n3\r\nBULLET.ANS\r\n");
  TempDir::Write("door.sys", DoorSys());
  EXPECT_FALSE(Start("varn.cfg"));
  const auto& c = t->caller;
  EXPECT_EQ(c.dropfile_kind, 3);
  EXPECT_EQ(c.dropfile_path, "DOOR.SYS");
  EXPECT_EQ(c.caller_name, "JOHN DOE");
  EXPECT_EQ(c.first_name, "JOHN");
  EXPECT_EQ(c.local_mode, 0);
  EXPECT_EQ(t->state.bbs_name, "My BBS");
  EXPECT_EQ(t->state.sysop_name, "Jane Sysop");
  ASSERT_NE(t->line, nullptr);
  EXPECT_TRUE(t->line->IsOpen());
  ASSERT_TRUE(t->config.has_value());
  EXPECT_EQ(t->config->Next(), "3");

  // The carrier-loss notification is live: a send to a caller who hung up ends the door
  // when it goes out (before the door's next wait), and the drop file is written back.
  const std::string before = TempDir::Read("door.sys");
  t.HangUp();
  // This call stands outside EXPECT_THROW: printing must not end the door yet, the carrier loss
  // comes up when PresentOutput sends.
  door::PrintAt(*t, std::string_view("hello"), 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  EXPECT_THROW(door::PresentOutput(*t), door::ProgramEnd);
  EXPECT_NE(TempDir::Read("door.sys"), before);
  EXPECT_FALSE(TempDir::Exists("LINTEL.ERR"));
}

TEST_F(StartupTest, ADropFileReadOnlyInPartIsToldAndTheRunGoesOn) {
  TempDir::Write("varn.cfg", "door.sys\r\nMy BBS\r\nJane\r\nSysop\r\n");
  std::string sys = DoorSys();
  sys.replace(sys.find("JOHN DOE"), 8, std::string(4000, 'J'));
  TempDir::Write("door.sys", sys);
  EXPECT_FALSE(Start("varn.cfg"));
  EXPECT_EQ(t->caller.caller_name.size(), 1024u);
  bool told = false;
  for (int row = 1; row <= 23; ++row)
    told |= Row(row).rfind("Drop file read only in part: DOOR.SYS", 0) == 0;
  EXPECT_TRUE(told);
}

TEST_F(StartupTest, ABaudTextOfLocalInTheDropFileOpensNoLine) {
  TempDir::Write("varn.cfg", "door.sys\r\nMy BBS\r\nJane\r\nSysop\r\n");
  std::string sys = DoorSys();
  // This hits the speed on the second line; the 38400 further down stays and does not make the run
  // a remote one.
  sys.replace(sys.find("19200"), 5, "LOCAL");
  TempDir::Write("door.sys", sys);
  bool made = false;
  t->make_line = [&made](bool) {
    made = true;
    return std::unique_ptr<platform::CallerLine>();
  };
  EXPECT_FALSE(Start("varn.cfg"));
  EXPECT_EQ(t->caller.local_mode, 1);
  EXPECT_FALSE(made);
}

TEST_F(StartupTest, AFossilDriverThatDoesNotAnswerEndsWithTheWriteBack) {
  TempDir::Write("varn.cfg", "door.sys\r\nMy BBS\r\nJane\r\nSysop\r\n");
  TempDir::Write("door.sys", DoorSys());
  // FD in the tail must reach the factory as true. The fake then answers 0 and refuses to open,
  // which ends the run with exit code 0 and a rewritten drop file, while fossil_mode stays 1.
  t->make_line = [](bool fossil) {
    EXPECT_TRUE(fossil);
    auto line = std::make_unique<door_testing::FakeLine>();
    line->fossil_answer = 0;
    line->open_succeeds = false;
    return line;
  };
  const std::string before = TempDir::Read("door.sys");
  EXPECT_TRUE(Start("varn.cfg FD"));
  EXPECT_EQ(exit_code, 0);  // an orderly end
  EXPECT_EQ(t->state.fossil_mode, 1);
  EXPECT_EQ(t->state.fossil_status, 0);
  EXPECT_NE(TempDir::Read("door.sys"), before);
}

// The words that tell the door how its host treats the line and which node it runs on,
// with the drop files WWIV and Mystic write: FD takes the caller on standard I/O whatever
// DOOR32.SYS's comm type says (WWIV writes 0, local, for every caller; without FD or LOCAL
// that drop file ends the run in the error trap, see e2e/error_report_test.cpp); NODE=<n>
// names the node where the drop file names none (WWIV's dorinfo1.def and chain.txt);
// TELNETOUT escapes the door's output and leaves the caller's input as it comes.
struct HostWordsCase {
  const char* name;
  const char* drop_file;  // as the configuration names it
  std::string drop_text;
  const char* tail;
  int local_mode;
  int node;
  bool line_made;  // the caller line was opened, with FD
  bool telnet_output;
};

class HostWords : public StartupTest, public ::testing::WithParamInterface<HostWordsCase> {};

TEST_P(HostWords, SayWhereTheCallerIsAndWhichNodeThisIs) {
  const HostWordsCase& c = GetParam();
  TempDir::Write("varn.cfg", std::string(c.drop_file) + "\r\nMy BBS\r\nJane\r\nSysop\r\n");
  TempDir::Write(c.drop_file, c.drop_text);
  door_testing::FakeLine* made = nullptr;
  t->make_line = [&made](bool fossil) {
    EXPECT_TRUE(fossil);
    auto line = std::make_unique<door_testing::FakeLine>();
    made = line.get();
    return line;
  };
  EXPECT_FALSE(Start(c.tail));
  EXPECT_EQ(t->caller.local_mode, c.local_mode);
  EXPECT_EQ(t->caller.node_number, c.node);
  ASSERT_EQ(made != nullptr, c.line_made);
  if (made == nullptr) return;
  EXPECT_EQ(made->telnet_output, c.telnet_output);
  EXPECT_FALSE(made->telnet_input);  // a standard-I/O host has done the caller's telnet
}

const std::string kWwivDoor32 = "0\n12\n38400\nWWIV BBS\n1\nAnn Caller\nANN\n10\n3600\n1\n2\n";
const std::string kWwivDorinfo =
    "WWIV BBS\r\nSys\r\nOp\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nANN "
    "CALLER\r\n\r\nCity\r\n1\r\n10\r\n60\r\n";

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostWords,
    ::testing::Values(HostWordsCase{"Door32LocalWithFdPlays", "door32.sys", kWwivDoor32,
                                    "varn.cfg FD", 0, 2, true, false},
                      HostWordsCase{"DorinfoTakesTheNodeWord", "dorinfo1.def", kWwivDorinfo,
                                    "varn.cfg FD NODE=3", 0, 3, true, false},
                      HostWordsCase{"DorinfoWithoutTheWordIsNode1", "dorinfo1.def", kWwivDorinfo,
                                    "varn.cfg FD", 0, 1, true, false},
                      HostWordsCase{"TheNodeWordOverTheDropFilesNode", "door.sys", DoorSys(),
                                    "varn.cfg fd node=12", 0, 12, true, false},
                      HostWordsCase{"LeadingZeros", "door.sys", DoorSys(), "varn.cfg FD NODE=007",
                                    0, 7, true, false},
                      HostWordsCase{"TelnetOnOutputOnly", "door.sys", DoorSys(),
                                    "varn.cfg FD TELNETOUT", 0, 3, true, true}),
    [](const ::testing::TestParamInfo<HostWordsCase>& info) {
      return std::string(info.param.name);
    });

// A NODE= word that names no node is shown and trapped, before any line is opened.
class BadNodeWord : public StartupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadNodeWord, IsTrappedBeforeTheLineIsOpened) {
  TempDir::Write("varn.cfg", "door.sys\r\nMy BBS\r\nJane\r\nSysop\r\n");
  TempDir::Write("door.sys", DoorSys());
  bool made = false;
  t->make_line = [&made](bool) {
    made = true;
    return std::unique_ptr<platform::CallerLine>();
  };
  EXPECT_TRUE(Start(std::string("varn.cfg FD ") + GetParam()));
  EXPECT_EQ(exit_code, door::kErrorTrapExitCode);
  EXPECT_EQ(TempDir::Read("LINTEL.ERR").substr(0, 37), "Lintel: ERROR #  5  in Line 1000  ON ");
  EXPECT_EQ(t->state.error_report.find("error 5 (Illegal Function Call): NODE="), 0u)
      << t->state.error_report;
  EXPECT_FALSE(made);
}

INSTANTIATE_TEST_SUITE_P(Words, BadNodeWord,
                         ::testing::Values("NODE=0", "NODE=x", "NODE=", "NODE=32768", "NODE=-1",
                                           "NODE=2x", "NODE=99999999999"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return testing_support::TestNameOf(info.param);
                         });

}  // namespace

namespace {

// Finds the text anywhere in a row, status rows included, but not when it is split over two rows.
bool ScreenShows(TestDoor& t, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (t->console.screen().RowText(row).find(text) != std::string::npos) return true;
  return false;
}

// A local screen that keeps every row 19 it showed, for a message the error trap clears.
class RecordingConsole : public testing_support::ScriptedConsole {
 public:
  void Draw() override { rows_19.push_back(screen().RowText(19)); }
  std::vector<std::string> rows_19;
};

// A drop file with a line the door cannot use: the sysop is told which, then the trap.
TEST(StartupReport, ADoor32SysWithoutACommTypeIsReportedAndTrapped) {
  TempDir dir;
  RecordingConsole* console = nullptr;
  TestDoor t({.remote = false, .make_console = [&console] {
                auto made = std::make_unique<RecordingConsole>();
                console = made.get();
                return made;
              }});
  t->caller = {};
  t->state = {};
  TempDir::Write("varn.cfg", "door32.sys\r\nMy BBS\r\nJane\r\nSysop\r\n");
  TempDir::Write("door32.sys", "x\n5\n38400\nBBS\n1\nJane Doe\nJane\n10\n30\n1\n2\n");
  int exit_code = -1;
  try {
    door::DoorStartup(*t, "varn.cfg");
  } catch (const door::ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, door::kErrorTrapExitCode);
  const std::string message = "DOOR32.SYS line 1, the comm type, is not a number: \"x\"";
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(std::any_of(console->rows_19.begin(), console->rows_19.end(),
                          [&](const std::string& row) { return row.rfind(message, 0) == 0; }));
  EXPECT_EQ(TempDir::Read("LINTEL.ERR").substr(0, 35), "Lintel: ERROR #  5  in Line 35  ON ");
  EXPECT_EQ(t->line, nullptr);
}

}  // namespace

// An all-blank 128-byte record holds no connect speed. The run ends before a line is opened and
// the file must stay as it was, so this ending does no write-back.
TEST_F(StartupTest, APcboardSysWithoutConnectSpeedEndsSilently) {
  TempDir::Write("varn.cfg", "PCBOARD.SYS\r\nMy BBS\r\nJane\r\nSysop\r\n");
  const std::string blank_record(128, ' ');
  TempDir::Write("PCBOARD.SYS", blank_record);
  EXPECT_TRUE(Start("varn.cfg"));
  EXPECT_EQ(t->line, nullptr);
  EXPECT_EQ(TempDir::Read("PCBOARD.SYS"), blank_record);
  EXPECT_FALSE(TempDir::Exists("LINTEL.ERR"));
  EXPECT_FALSE(ScreenShows(t, "Error"));
}

// With USERS.SYS as the drop file, PCBOARD.SYS beside it is read too. Its 100 bytes fall short of
// the 128 used above, and neither file may change when the run stops.
TEST_F(StartupTest, AShortPcboardSysBesideUsersSysIsReportedAndEndsTheRun) {
  TempDir::Write("varn.cfg", "USERS.SYS\r\nMy BBS\r\nJane\r\nSysop\r\n");
  TempDir::Write("PCBOARD.SYS", std::string(100, ' '));
  TempDir::Write("USERS.SYS", std::string(258, ' '));
  EXPECT_TRUE(Start("varn.cfg"));
  EXPECT_TRUE(ScreenShows(t, "Error reading PCBOARD.SYS"));
  EXPECT_EQ(t->line, nullptr);
  EXPECT_EQ(TempDir::Read("PCBOARD.SYS"), std::string(100, ' '));
  EXPECT_EQ(TempDir::Read("USERS.SYS"), std::string(258, ' '));
}
