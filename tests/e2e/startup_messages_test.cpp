// A sysop starting the door by hand on a terminal (no FD, no LOCAL: the terminal is the
// door's local screen) sees each start-up message while the door waits on it, not only
// in the last screen the door leaves behind when it has ended.
#include <gtest/gtest.h>

#include <string>

#include "support/door_process.h"

namespace {

using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::LineKind;
using testing_support::TempDir;

struct MessageCase {
  const char* name;
  std::string config;  // VARN.CFG
  std::string drop_name, drop_text;
  std::string message;  // a piece of the message drawn on the terminal
  int exit_code;
};

class StartupMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(StartupMessage, IsDrawnOnTheSysopsTerminalBeforeTheDoorEnds) {
  const MessageCase& c = GetParam();
  TempDir dir("varnok-startup");
  if (!c.config.empty()) dir.Write("VARN.CFG", c.config);
  if (!c.drop_name.empty()) dir.Write(c.drop_name, c.drop_text);
  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"VARN.CFG"};
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                 {"TERM", "xterm-256color"},
                 {"LANG", "C.UTF-8"}};
  options.line = LineKind::kPty;
  options.utf8_terminal = true;  // the sysop's terminal window
  options.capture_stderr = true;
  DoorProcess door(options);
  EXPECT_EQ(door.WaitForExit(), c.exit_code);

  // The door gives the terminal back by leaving its alternate screen; the closing lines
  // it then prints are the last screen. The message must have come before, drawn while
  // the door waited on it.
  const std::string& out = door.transcript;
  const size_t given_back = out.find("\x1b[?1049l");
  ASSERT_NE(given_back, std::string::npos) << out;
  const size_t drawn = out.find(c.message);
  ASSERT_NE(drawn, std::string::npos) << out;
  EXPECT_LT(drawn, given_back) << "only in the last screen:\n" << out;
}

const std::string kFramework = "\r\nTest BBS\r\nSys\r\nOp\r\n0,3,VARN.BUL\r\n";

INSTANTIATE_TEST_SUITE_P(
    Messages, StartupMessage,
    ::testing::Values(MessageCase{"ConfigurationError", "NOTADROP.TXT" + kFramework, "", "",
                                  "Configuration error!", 0},
                      MessageCase{"MissingDropFile", "DOOR.SYS" + kFramework, "", "",
                                  "Error reading System File!!", 1},
                      MessageCase{"ShortPcboardSys", "PCBOARD.SYS" + kFramework, "PCBOARD.SYS",
                                  "-1,-1,", "Error reading PCBOARD.SYS", 0},
                      MessageCase{"DropFileCannotBeUsed",
                                  "GTUSER.BBS\r\nTest BBS\r\nSys\r\nOp\r\n1\r\n1\r\n", "GTUSER.BBS",
                                  "Two Fields\r\n", "The drop file cannot be used:", 1}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Without its configuration file the door cannot know whether its terminal is the
// caller's (a node terminal such as Mystic's hands it the caller's line as standard I/O,
// named only in the drop file): it draws nothing there and says why on standard error.
TEST(StartupMessage, AMissingConfigurationIsSaidOnStandardErrorOnly) {
  TempDir dir("varnok-startup");
  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"VARN.CFG"};
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                 {"TERM", "xterm-256color"},
                 {"LANG", "C.UTF-8"}};
  options.line = LineKind::kPty;
  options.utf8_terminal = true;
  options.capture_stderr = true;
  DoorProcess door(options);
  EXPECT_EQ(door.WaitForExit(), 1);
  EXPECT_EQ(door.transcript.find("\x1b[?1049h"), std::string::npos) << door.transcript;
  EXPECT_EQ(door.transcript.find("File not found"), std::string::npos) << door.transcript;
  const std::string said = door.StandardError();
  EXPECT_NE(said.find("error 53 (File not found)"), std::string::npos) << said;
}

}  // namespace
