// A run that ends in the error trap tells the sysop why in the BBS's log: besides its
// LINTEL.ERR line (whose format stays), one line on standard error at the very end, with
// the error number, its meaning and the file or connection concerned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_process.h"

namespace {

using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::LineKind;
using testing_support::TempDir;

const std::string kGameFields = "0,3,VARN.BUL\n";
const std::string kDoor32 = "1\n9\n38400\nTest BBS\n7\nErr Caller\nErr\n100\n60\nANSI\n3\n";

struct TrapCase {
  const char* name;
  std::string config;                // VARN.CFG; "@" stands for the test's directory
  std::string drop_name, drop_text;  // the drop file written, if any
  LineKind line;
  std::string report;  // what standard error says, "@" the test's directory
  std::string log;     // the start of the LINTEL.ERR line
};

std::string WithDir(std::string text, const std::string& dir) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
    text.replace(at, 1, dir);
  return text;
}

class ErrorReport : public ::testing::TestWithParam<TrapCase> {};

TEST_P(ErrorReport, OneLineOnStandardErrorBesidesTheLog) {
  const TrapCase& c = GetParam();
  TempDir dir("varnok-trap");
  const std::string path = dir.path().string();
  if (!c.config.empty()) dir.Write("VARN.CFG", WithDir(c.config, path));
  if (!c.drop_name.empty()) dir.Write(c.drop_name, c.drop_text);
  dir.Write("VARN.USR", "\"12-22-2026\",\"Err Caller\",0\r\n");

  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"VARN.CFG", c.line == LineKind::kSocketPair ? "FD" : "NOTELNET"};
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}, {"TERM", "dumb"}};
  options.line = c.line;
  options.capture_stderr = true;
  DoorProcess door(options);
  EXPECT_EQ(door.WaitForExit(), 1);
  EXPECT_EQ(door.StandardError(), WithDir(c.report, path) + "\n");
  const std::string log = dir.Read("LINTEL.ERR");
  EXPECT_EQ(log.substr(0, c.log.size()), c.log) << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1);  // one line, CR LF
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Traps, ErrorReport,
    ::testing::Values(
        TrapCase{"NoConfigurationFile", "", "", "", LineKind::kSocketPair,
                 "error 53 (File not found): VARN.CFG", "Lintel: ERROR #  53  in Line 1000 "},
        TrapCase{"ShortConfigurationFile", "door.sys\nTest BBS\n", "", "", LineKind::kSocketPair,
                 "error 62 (Input Past End): VARN.CFG (fewer than its 4 lines)",
                 "Lintel: ERROR #  62  in Line 1000 "},
        // The drop file is named in the case the sysop wrote it.
        TrapCase{"MissingDropFile", "@/node1/Door.Sys\nTest BBS\nSys\nOp\n" + kGameFields, "", "",
                 LineKind::kSocketPair, "error 53 (File not found): @/node1/Door.Sys",
                 "Lintel: ERROR #  53  in Line 30 "},
        TrapCase{"BadGamesPerDay", "door.sys\nTest BBS\nSys\nOp\n0,many,VARN.BUL\n", "door.sys",
                 "COM1:\n38400\n", LineKind::kSocketPair,
                 "error 13 (Type Mismatch): VARN.CFG: The games-per-day field is not a number.",
                 "Lintel: ERROR #  13  in Line"},
        TrapCase{"Door32HandleNotOpen", "door32.sys\nTest BBS\nSys\nOp\n" + kGameFields,
                 "door32.sys", kDoor32, LineKind::kInheritedTcp,
                 "error 52 (Bad File Number): DOOR32.SYS handle \"9\": not open",
                 "Lintel: ERROR #  52  in Line 1010 "},
        // Synchronet's DOOR32.SYS with its I/O method "Standard": comm type 0, handle -1;
        // the caller is on standard input and output, and no FD says so.
        TrapCase{"Door32SaysLocal", "door32.sys\nTest BBS\nSys\nOp\n" + kGameFields, "door32.sys",
                 "0\n-1\n38400\nTest BBS\n7\nErr Caller\nErr\n100\n60\nANSI\n3\n", LineKind::kPty,
                 "error 52 (Bad File Number): DOOR32.SYS door32.sys says comm type 0, a local "
                 "session with no caller's connection (handle \"-1\"), and the command line has "
                 "no LOCAL: for a caller on standard input and output add FD after the "
                 "configuration path, or have the BBS hand the door its socket (Synchronet: I/O "
                 "method Socket)",
                 "Lintel: ERROR #  52  in Line 1010 "}),
    [](const ::testing::TestParamInfo<TrapCase>& info) { return std::string(info.param.name); });

// WWIV and Mystic run the door on their node's terminal and give it that terminal, the
// caller's screen, as standard input, output and error (FD, or a DOOR32.SYS handle of 0).
// A run that ends in the error trap there draws no "ERROR!" banner on it and writes its
// line not to standard error but to the system log: the caller sees nothing of it;
// LINTEL.ERR has it as everywhere.
struct CallersTerminalCase {
  const char* name;
  std::string config;                // VARN.CFG; "@" stands for the test's directory
  std::string drop_name, drop_text;  // the drop file written, if any
  std::vector<std::string> words;    // after the configuration path
  std::string log;                   // the start of the LINTEL.ERR line
};

class ErrorOnTheCallersTerminal : public ::testing::TestWithParam<CallersTerminalCase> {};

TEST_P(ErrorOnTheCallersTerminal, ReachesNeitherItsScreenNorItsStandardError) {
  const CallersTerminalCase& c = GetParam();
  TempDir dir("varnok-trap");
  const std::string path = dir.path().string();
  if (!c.config.empty()) dir.Write("VARN.CFG", WithDir(c.config, path));
  if (!c.drop_name.empty()) dir.Write(c.drop_name, c.drop_text);
  dir.Write("VARN.USR", "\"12-22-2026\",\"Err Caller\",0\r\n");

  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"VARN.CFG"};
  options.args.insert(options.args.end(), c.words.begin(), c.words.end());
  // A terminal type ncurses knows: a console started there would show.
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}, {"TERM", "xterm"}};
  options.line = LineKind::kPty;  // standard error too is the caller's terminal
  DoorProcess door(options);
  EXPECT_EQ(door.WaitForExit(), 1);
  EXPECT_EQ(door.transcript.find("varn10"), std::string::npos) << door.transcript;
  EXPECT_EQ(door.transcript.find("rror"), std::string::npos) << door.transcript;
  EXPECT_EQ(door.transcript.find("\x1b[?"), std::string::npos);  // no curses console
  const std::string log = dir.Read("LINTEL.ERR");
  EXPECT_EQ(log.substr(0, c.log.size()), c.log) << log;
}

const std::string kMysticDoor32 =
    "2\n0\n38400\nMystic BBS v1.10\n1\nErr Caller\nErr\n20\n60\n1\n1\n";

INSTANTIATE_TEST_SUITE_P(
    Hosts, ErrorOnTheCallersTerminal,
    ::testing::Values(
        CallersTerminalCase{"WwivWithoutItsConfigurationFile",
                            "",
                            "",
                            "",
                            {"FD", "NODE=2"},
                            "Lintel: ERROR #  53  in Line 1000 "},
        CallersTerminalCase{"MysticWithoutItsConfigurationFile",
                            "",
                            "",
                            "",
                            {"FD", "TELNETOUT"},
                            "Lintel: ERROR #  53  in Line 1000 "},
        // Mystic's node empties temp<N>/ at the end of a call, even while a door runs.
        CallersTerminalCase{"MysticsDropFileGone",
                            "@/temp1/door32.sys\nNight Owl\nSys\nOp\n" + kGameFields,
                            "",
                            "",
                            {"FD", "TELNETOUT"},
                            "Lintel: ERROR #  53  in Line 35 "},
        // Without FD the handle says that standard I/O is the caller's line.
        CallersTerminalCase{"MysticsHandle0BadGamesPerDay",
                            "door32.sys\nNight Owl\nSys\nOp\n0,many,VARN.BUL\n",
                            "door32.sys",
                            kMysticDoor32,
                            {"TELNETOUT"},
                            "Lintel: ERROR #  13  in Line"},
        CallersTerminalCase{"WwivBadGamesPerDay",
                            "door.sys\nWWIV BBS\nSys\nOp\n0,many,VARN.BUL\n",
                            "door.sys",
                            "COM1\n38400\n",
                            {"FD"},
                            "Lintel: ERROR #  13  in Line"}),
    [](const ::testing::TestParamInfo<CallersTerminalCase>& info) {
      return std::string(info.param.name);
    });

// Mystic's D3 recipe without FD, and no configuration file to say that the caller's line
// is the node's terminal: the door cannot tell that its /dev/tty is the caller's screen,
// and in that doubt it draws no console there (the "ERROR!" banner stays off the caller's
// screen). Its line on standard error is all the caller may see: FD in the recipe keeps
// that off too.
TEST(ErrorOnTheCallersTerminal, AConfigurationThatCannotBeReadDrawsNoConsole) {
  TempDir dir("varnok-trap");
  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"VARN.CFG", "TELNETOUT"};
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}, {"TERM", "xterm"}};
  options.line = LineKind::kPty;
  DoorProcess door(options);
  EXPECT_EQ(door.WaitForExit(), 1);
  EXPECT_EQ(door.transcript.find("\x1b[?"), std::string::npos) << door.transcript;
  EXPECT_EQ(door.transcript.find('#'), std::string::npos) << door.transcript;
  EXPECT_EQ(dir.Read("LINTEL.ERR").substr(0, 34), "Lintel: ERROR #  53  in Line 1000 ");
}

}  // namespace
