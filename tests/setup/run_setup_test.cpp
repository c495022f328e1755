// varnok-setup's run on a real directory: the files a fresh door directory gets, a second
// run that changes nothing that holds data, --force, and refusals that write nothing.
#include "setup/run_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/door_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using Words = std::vector<std::string>;

const std::string kInstructions = "\x1b[2J\x1b[1;33mHow to play\r\n\x1a";

class RunSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.path() / "share");
    root_.Write("share/VARN.ANS", kInstructions);
    context_.paths.bin = "/usr/bin";
    context_.paths.share = root_.path() / "share";
    context_.current_directory = root_.path();
    context_.today = "12-22-2026";
  }
  fs::path Door() const { return root_.path() / "door"; }
  Words Standard(const std::string& nodes = "2") const {
    return {"--bbs",      "synchronet",    "--nodes",
            nodes,        "--drop-file",   "/sbbs/node%N/DOOR.SYS",
            "--bbs-name", "Night Owl BBS", "--sysop",
            "Jane Doe",   Door().string()};
  }
  int Run(const Words& words) {
    out_.str("");
    err_.str("");
    return setup::RunSetup(words, context_, out_, err_);
  }
  std::string Read(const std::string& name) const { return root_.Read("door/" + name); }
  // Every entry of the door's directory, hidden ones too.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Door()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir root_{"varnok-setup"};
  setup::RunContext context_;
  std::ostringstream out_, err_;
};

TEST_F(RunSetupTest, AFreshDoorDirectory) {
  ASSERT_EQ(Run(Standard()), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"VARN.ANS", "VARN.USR", "VARN1.CFG", "VARN2.CFG"}));
  EXPECT_EQ(Read("VARN.ANS"), kInstructions);
  // Today's day log, so the first caller plays: one record that counts no game.
  EXPECT_EQ(Read("VARN.USR"), "\"12-22-2026\",\"SysOp\",0\r\n");
  EXPECT_EQ(Read("VARN2.CFG"), "/sbbs/node2/DOOR.SYS\r\nNight Owl BBS\r\nJane\r\nDoe\r\n0,3," +
                                   Door().string() + "/VARN.BUL\r\n");
  EXPECT_NE(out_.str().find("made: VARN.ANS VARN.USR VARN1.CFG VARN2.CFG"), std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("/usr/bin/varn10 " + Door().string() + "/VARN%#.CFG FD CP437"),
            std::string::npos)
      << out_.str();
}

TEST_F(RunSetupTest, GtuserBbsGetsThePortAndTheNode) {
  Words words = Standard("3");
  words[5] = "/bbs/node%N/GTUSER.BBS";
  words[1] = "other";
  ASSERT_EQ(Run(words), 0) << err_.str();
  EXPECT_EQ(Read("VARN3.CFG"),
            "/bbs/node3/GTUSER.BBS\r\nNight Owl BBS\r\nJane\r\nDoe\r\n1\r\n3\r\n0,3," +
                Door().string() + "/VARN.BUL\r\n");
}

// A second run on a directory in use: the day log with today's games, the door's score
// and winners files, a sysop's own instructions screen (in another case) and a
// configuration file edited by hand all stay byte for byte; the missing node is made.
TEST_F(RunSetupTest, ASecondRunChangesNothingThatHoldsData) {
  ASSERT_EQ(Run(Standard()), 0) << err_.str();
  const std::string day_log = "\"12-22-2026\",\"SysOp\",0\r\n\"12-22-2026\",\"Ann\",1\r\n";
  root_.Write("door/VARN.USR", day_log);
  root_.Write("door/VARN.SCR", "\"12-22-2026\"\r\n\"Ann\"\r\n120\r\n");
  root_.Write("door/VARN.WIN", "\"11-30-2026\"\r\n\"Bob\"\r\n4520\r\n");
  fs::remove(Door() / "VARN.ANS");
  root_.Write("door/varn.ans", "my own screen");
  const std::string edited = Read("VARN1.CFG") + "extra\r\n";
  root_.Write("door/VARN1.CFG", edited);
  const std::string node2 = Read("VARN2.CFG");

  context_.today = "12-23-2026";
  ASSERT_EQ(Run(Standard("3")), 0) << err_.str();
  EXPECT_EQ(Read("VARN.USR"), day_log);
  EXPECT_EQ(Read("VARN.SCR"), "\"12-22-2026\"\r\n\"Ann\"\r\n120\r\n");
  EXPECT_EQ(Read("VARN.WIN"), "\"11-30-2026\"\r\n\"Bob\"\r\n4520\r\n");
  EXPECT_EQ(Read("varn.ans"), "my own screen");
  EXPECT_FALSE(fs::exists(Door() / "VARN.ANS"));
  EXPECT_EQ(Read("VARN1.CFG"), edited);
  EXPECT_EQ(Read("VARN2.CFG"), node2);
  EXPECT_TRUE(fs::exists(Door() / "VARN3.CFG"));
  const std::string out = out_.str();
  EXPECT_NE(out.find("made: VARN3.CFG"), std::string::npos) << out;
  EXPECT_NE(out.find("there already, unchanged: VARN2.CFG"), std::string::npos) << out;
  EXPECT_NE(out.find("there already, kept as they are: VARN.ANS VARN.USR"), std::string::npos)
      << out;
  EXPECT_NE(out.find("(--force replaces them): VARN1.CFG"), std::string::npos) << out;
  // Nothing is left behind under a temporary name.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"VARN.SCR", "VARN.USR", "VARN.WIN", "VARN1.CFG",
                                                 "VARN2.CFG", "VARN3.CFG", "varn.ans"}));

  // --force replaces the configuration file that differs, and nothing else.
  Words forced = Standard("3");
  forced.insert(forced.begin(), "--force");
  ASSERT_EQ(Run(forced), 0) << err_.str();
  std::string node1 = node2;
  node1.replace(node1.find("node2"), 5, "node1");
  EXPECT_EQ(Read("VARN1.CFG"), node1);
  EXPECT_EQ(Read("VARN.USR"), day_log);
  EXPECT_EQ(Read("varn.ans"), "my own screen");
  EXPECT_NE(out_.str().find("replaced (--force): VARN1.CFG"), std::string::npos) << out_.str();
}

// Every refusal is one line on standard error, exit status 1, and nothing written: not
// even the directory.
TEST_F(RunSetupTest, ARefusalWritesNothing) {
  struct Case {
    const char* what;
    Words words;
    const char* said;
  };
  const auto standard_with = [&](size_t at, const std::string& value) {
    Words words = Standard();
    words[at] = value;
    return words;
  };
  const Case cases[] = {
      {"nodes 0", standard_with(3, "0"), "--nodes"},
      {"a BBS name with a line end", standard_with(7, "Owl\nBBS"), "control character"},
      {"Maximus NG with DOOR.SYS", standard_with(1, "maximus"), "door32.sys"},
      {"Mystic with DORINFO",
       [&] {
         Words w = standard_with(1, "mystic");
         w[5] = "/m/node%N/DORINFO%N.DEF";
         return w;
       }(),
       "Mystic"},
      {"Synchronet with CHAIN.TXT", standard_with(5, "/sbbs/node%N/CHAIN.TXT"), "Synchronet"},
      {"ENiGMA with SFDOORS.DAT",
       [&] {
         Words w = standard_with(1, "enigma");
         w[5] = "/e/drop/node%N/SFDOORS.DAT";
         return w;
       }(),
       "ENiGMA"},
      {"Maximus NG with an underscore",
       [&] {
         Words w = standard_with(1, "maximus");
         w[5] = "/max/node%N/door32.sys";
         w.back() = (root_.path() / "my_door").string();
         return w;
       }(),
       "which Maximus NG turns into a blank"},
      {"no instructions screen",
       [&] {
         Words w = Standard();
         w.insert(w.begin(), {"--instructions", "/nowhere/VARN.ANS\nX"});
         return w;
       }(),
       "no instructions screen at /nowhere/VARN.ANS?X"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.words), 1) << c.what;
    const std::string err = err_.str();
    EXPECT_EQ(err.rfind("varnok-setup: ", 0), 0u) << c.what << ": " << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
    EXPECT_EQ(out_.str(), "") << c.what;
    EXPECT_FALSE(fs::exists(Door())) << c.what;
    EXPECT_FALSE(fs::exists(root_.path() / "my_door")) << c.what;
  }
  // The programs' own directory stands in the BBS's command line too.
  context_.paths.bin = "/opt/my programs/bin";
  EXPECT_EQ(Run(Standard()), 1);
  EXPECT_NE(err_.str().find("The programs' directory /opt/my programs/bin"), std::string::npos)
      << err_.str();
  EXPECT_FALSE(fs::exists(Door()));
}

// A directory it may not write: the reason in one line, exit status 1; the directory's
// parent is not the door's to make.
TEST_F(RunSetupTest, AFileThatCannotBeMade) {
  if (geteuid() == 0) {
    // Root writes everywhere: a name taken by a directory stands in for the failure.
    fs::create_directories(Door() / "VARN1.CFG");
    EXPECT_EQ(Run(Standard()), 1);
    EXPECT_NE(err_.str().find("VARN1.CFG is there but is no plain file"), std::string::npos)
        << err_.str();
    return;
  }
  fs::create_directories(Door());
  fs::permissions(Door(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Run(Standard()), 1);
  EXPECT_NE(err_.str().find("varnok-setup: "), std::string::npos);
  fs::permissions(Door(), fs::perms::owner_all);
}

TEST(InstalledPaths, FromWhereTheProgramIs) {
  const auto package = setup::PathsBeside("/usr/bin/varnok-setup");
  EXPECT_EQ(package.Program("varn10"), "/usr/bin/varn10");
  EXPECT_EQ(package.share, "/usr/share/varnok");
  const auto local = setup::PathsBeside("/usr/local/bin/varnok-setup");
  EXPECT_EQ(local.Program("varnkill"), "/usr/local/bin/varnkill");
  EXPECT_EQ(local.share, "/usr/local/share/varnok");
}

}  // namespace
