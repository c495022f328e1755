// A caller who stops typing at the board is ended after the inactivity limit, on every
// line kind: the board's question comes back each minute by itself, and that is no
// keystroke. The test's clock moves a minute at a time and the door is watched asking
// again, until the farewell of an idle session.
#include <gtest/gtest.h>

#include <string>

#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

using testing_support::CallerTerminal;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::LineKind;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

constexpr const char* kCaller = "Idle Caller";

struct LineCase {
  const char* name;
  LineKind line;
  bool door32;  // DOOR32.SYS names the connection; otherwise DOOR.SYS and FD
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class IdleCaller : public ::testing::TestWithParam<LineCase> {};

TEST_P(IdleCaller, NothingTypedAtTheBoardEndsTheSessionAfterTheLimit) {
  const LineCase& c = GetParam();
  TempDir dir("varnok-idle");
  const std::string drop = c.door32 ? "door32.sys" : "door.sys";
  dir.Write("VARN.CFG", drop + "\nTest BBS\nSys\nOp\n0,9,VARN.BUL\n");
  // Through the BBS's port, DOOR32.SYS names no handle (-1).
  const bool port = c.line == LineKind::kBbsPort;
  if (c.door32) {
    const std::string handle = port ? "-1" : std::to_string(testing_support::kInheritedFd);
    dir.Write(drop, "1\n" + handle + "\n38400\nTest BBS\n7\n" + kCaller + "\n" + kCaller +
                        "\n100\n60\nANSI\n3\n");
  } else {
    dir.Write(drop, testing_support::LinuxDoorSys(kCaller, 60));
  }
  dir.Write("VARN.USR", std::string("\"12-22-2026\",\"") + kCaller + "\",0\r\n");

  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"VARN.CFG", port ? "PORT={srvPort}" : c.door32 ? "NOTELNET" : "FD"};
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                 {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                 {"TERM", "xterm"}};
  options.line = c.line;
  options.clock_control = true;
  DoorProcess door(options);

  // Through the title and the instructions offer to the board; then nothing more.
  ScriptedCaller caller;
  while (caller.step() < ScriptedCaller::kFirstTurn)
    ASSERT_TRUE(caller.PlayStep(door)) << caller.why();
  ASSERT_TRUE(caller.WaitReady(door)) << caller.why();

  // The number to play is shown again each time the board's minute passes.
  const std::string number_field = "\x1b[17;22f";
  for (int minute = 1; minute <= 2; ++minute) {
    const size_t shown = Count(door.transcript, number_field);
    door.AdvanceClock(61 * 1000);
    ASSERT_TRUE(door.WaitFor([&](const CallerTerminal&) {
      return Count(door.transcript, number_field) > shown;
    })) << "minute "
        << minute << "\n"
        << door.terminal.Screen();
    EXPECT_EQ(door.transcript.find("Keyboard timeout"), std::string::npos) << minute;
  }
  // Past three minutes without a key: the idle session's end and the farewell.
  door.AdvanceClock(61 * 1000);
  ASSERT_TRUE(door.WaitForText("Keyboard timeout after 3.0 minutes . . ."))
      << door.terminal.Screen();
  EXPECT_EQ(door.WaitForExit(), 0);
  const std::string& sent = door.transcript;
  const size_t timeout = sent.find("Keyboard timeout after 3.0 minutes . . .");
  const size_t thanks = sent.find("Thank you for using");
  ASSERT_NE(thanks, std::string::npos) << sent;
  EXPECT_LT(timeout, thanks);
  EXPECT_NE(sent.find("Please wait while", thanks), std::string::npos);
  EXPECT_NE(sent.find("Test BBS", thanks), std::string::npos);
  if (!c.door32) {
    EXPECT_TRUE(testing_support::AllCrLf(dir.Read(drop)));  // handed back
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, IdleCaller,
    ::testing::Values(LineCase{"StandardIoOnAPseudoTerminal", LineKind::kPty, false},
                      LineCase{"StandardIoOnASocketPair", LineKind::kSocketPair, false},
                      LineCase{"Door32OnTcp", LineKind::kInheritedTcp, true},
                      LineCase{"Door32ThroughTheBbsPort", LineKind::kBbsPort, true}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
