// varn10 as ENiGMA½ runs its socket doors (`io: socket`): the BBS listens on a TCP port of
// 127.0.0.1, writes handle -1 into DOOR32.SYS and names the port on the command line
// (PORT={srvPort}); the door connects and plays the caller over that connection, plain
// bytes both ways, until the BBS closes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/score_file.h"
#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::LineKind;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

constexpr const char* kCaller = "Port Caller";

struct PortNode {
  TempDir dir{"varnok-port"};
  std::unique_ptr<DoorProcess> door;

  void Start(const std::string& port_word, bool refuses = false) {
    dir.Write("VARN.CFG", "drop/node1/door32.sys\nTest BBS\nSys\nOp\n0,9,VARN.BUL\n");
    dir.Write("drop/node1/door32.sys", std::string("2\n-1\n38400\nENiGMA 0.5\n7\n") + kCaller +
                                           "\n" + kCaller + "\n100\n60\n1\n1\n");
    dir.Write("VARN.USR", std::string("\"12-22-2026\",\"") + kCaller + "\",0\r\n");
    DoorOptions options;
    options.program = VARNOK_BUILD_DIR "/varn10";
    options.directory = dir.path();
    options.args = {"VARN.CFG", port_word};
    options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                   {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                   {"TERM", "xterm"}};
    options.line = LineKind::kBbsPort;
    options.port_refuses = refuses;
    options.capture_stderr = true;
    door = std::make_unique<DoorProcess>(options);
  }
};

TEST(BbsPort, AWholeGameOverTheConnectionToTheBbsPort) {
  PortNode node;
  node.Start("PORT={srvPort}");
  ASSERT_GE(node.door->caller_fd(), 0) << "the door did not connect";
  ScriptedCaller caller;
  while (!caller.done()) ASSERT_TRUE(caller.PlayStep(*node.door)) << caller.why();
  EXPECT_EQ(node.door->WaitForExit(), 0);
  const auto entries = common::ParseScoreFile(node.dir.Read("VARN.SCR"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, kCaller);
  EXPECT_EQ(entries[0].score, ScriptedCaller::kScore);
  EXPECT_NE(node.door->transcript.find("Thank you for using"), std::string::npos);
  // No telnet on this connection: the door sent no negotiation, nothing doubled.
  EXPECT_EQ(node.door->transcript.find('\xff'), std::string::npos);
  EXPECT_EQ(node.door->StandardError(), "");
}

TEST(BbsPort, TheBbsClosingTheConnectionEndsTheSession) {
  PortNode node;
  node.Start("port={srvPort}");  // the words count in any case
  ScriptedCaller caller;
  while (caller.step() <= ScriptedCaller::kFirstTurn)
    ASSERT_TRUE(caller.PlayStep(*node.door)) << caller.why();
  ASSERT_TRUE(caller.WaitReady(*node.door)) << caller.why();
  node.door->HangUp();
  EXPECT_EQ(node.door->WaitForExit(5000), 0);
  // The game cut off counts as played today.
  EXPECT_NE(node.dir.Read("VARN.USR").find(std::string("\"") + kCaller + "\",1"),
            std::string::npos);
}

// A port that does not answer, or no port number at all: the error trap (52), with the
// port or the word named on standard error.
TEST(BbsPort, APortThatDoesNotAnswerIsError52) {
  PortNode node;
  node.Start("PORT={srvPort}", /*refuses=*/true);
  EXPECT_EQ(node.door->WaitForExit(), 1);
  EXPECT_EQ(node.dir.Read("LINTEL.ERR").substr(0, 33), "Lintel: ERROR #  52  in Line 1020");
  const std::string report = node.door->StandardError();
  EXPECT_EQ(report.rfind("varn10: error 52 (Bad File Number): 127.0.0.1 port ", 0), 0u) << report;
  EXPECT_NE(report.find(": connection refused\n"), std::string::npos) << report;
}

TEST(BbsPort, ABadPortNumberIsError52) {
  for (const std::string word : {"PORT=", "PORT=abc", "PORT=0", "PORT=65536", "PORT=-5"}) {
    SCOPED_TRACE(word);
    PortNode node;
    node.Start(word);
    EXPECT_EQ(node.door->WaitForExit(), 1);
    EXPECT_EQ(node.dir.Read("LINTEL.ERR").substr(0, 33), "Lintel: ERROR #  52  in Line 1020");
    std::string upper = word;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(node.door->StandardError(),
              "varn10: error 52 (Bad File Number): " + upper + ": not a port number\n");
  }
}

}  // namespace
