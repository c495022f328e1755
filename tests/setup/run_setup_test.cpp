// varnok-setup's run on a real directory: the files a fresh door directory gets, a second
// run that changes nothing that holds data, --force, and refusals that write nothing.
#include "setup/run_setup.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// What a run as another user says: varnok-setup in a child process as `uid` (root's
// tests make the files of other users), its exit code and output.
struct RunAsResult {
  int code = -1;
  std::string out;
};

RunAsResult RunAs(uid_t uid, const Words& words, setup::RunContext context) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) _exit(3);
    context.as_root = uid == 0;
    context.running_as = uid;
    std::ostringstream out, err;
    const int code = setup::RunSetup(words, context, out, err);
    const std::string text = out.str() + err.str();
    (void)!write(pipe_fds[1], text.data(), text.size());
    _exit(code);
  }
  close(pipe_fds[1]);
  RunAsResult result;
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;)
    result.out.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The output in one line, every run of blanks and line ends one blank: the warnings and
// paragraphs are wrapped at blanks. Texts looked for are flattened likewise.
std::string Unwrapped(const std::string& text) {
  std::string flat;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank)
      flat += c;
    else if (flat.empty() || flat.back() != ' ')
      flat += ' ';
  }
  return flat;
}

uid_t OwnerOf(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;

// Root setting up the BBS's user's directory leaves every file that user's; the output
// says whose the files are and uses that name in the commands it prints.
TEST_F(RunSetupTest, RootMakesTheFilesOfTheDirectorysOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  fs::create_directories(Door());
  ASSERT_EQ(chown(Door().c_str(), kNobody, kNobody), 0);
  Words words = Standard();
  words[5] = (root_.path() / "node%N/DOOR.SYS").string();
  for (const char* node : {"node1", "node2"}) fs::create_directories(root_.path() / node);
  const auto result = RunAs(0, words, context_);
  ASSERT_EQ(result.code, 0) << result.out;
  for (const char* name : {"VARN.ANS", "VARN.USR", "VARN1.CFG", "VARN2.CFG"})
    EXPECT_EQ(OwnerOf(Door() / name), kNobody) << name;
  const std::string& out = result.out;
  EXPECT_NE(Unwrapped(out).find(Unwrapped(
                "The files are nobody's, the owner of " + Door().string() +
                ": the BBS must run the door as nobody (Synchronet's User= in the [UNIX] section "
                "of ctrl/sbbs.ini")),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Warning:"), std::string::npos) << out;
  EXPECT_EQ(out.find("chown -R"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  loginctl enable-linger nobody\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  runuser -u nobody -- env XDG_RUNTIME_DIR=/run/user/$(id -u nobody) \\\n"
                     "      systemctl --user enable --now varnkill@$(systemd-escape --path " +
                     Door().string() + ").timer\n"),
            std::string::npos)
      << out;

  // --force as root replaces a configuration file and leaves it its owner's.
  root_.Write("door/VARN1.CFG", "edited\r\n");
  ASSERT_EQ(chown((Door() / "VARN1.CFG").c_str(), kNobody, kNobody), 0);
  Words forced = words;
  forced.insert(forced.begin(), "--force");
  ASSERT_EQ(RunAs(0, forced, context_).code, 0);
  EXPECT_EQ(OwnerOf(Door() / "VARN1.CFG"), kNobody);
}

// The door's user running varnok-setup where the door cannot work: a directory of root's
// it may not write (its files the user's), a planted link to a file it cannot read, a day
// log of another user's that everyone may write. Each is a warning that says what to do;
// the run itself succeeds.
TEST_F(RunSetupTest, WhatTheDoorCannotUseIsSaidWithWhatToDo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
  ASSERT_EQ(RunAs(0, Standard(), context_).code, 0);
  for (const auto& entry : fs::directory_iterator(Door()))
    ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
  {
    const auto result = RunAs(kNobody, Standard(), context_);
    ASSERT_EQ(result.code, 0) << result.out;
    const std::string out = Unwrapped(result.out);
    EXPECT_NE(out.find(Unwrapped("Warning: the door cannot save a game in " + Door().string() +
                                 ": it belongs to root and nobody may not write it")),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(Unwrapped("As root: chown nobody: " + Door().string() + "\n")),
              std::string::npos)
        << out;
  }

  ASSERT_EQ(chown(Door().c_str(), kNobody, kNobody), 0);
  root_.Write("secret", "root's own");
  ASSERT_EQ(chmod((root_.path() / "secret").c_str(), 0600), 0);
  fs::remove(Door() / "VARN.ANS");
  fs::create_symlink(root_.path() / "secret", Door() / "VARN.ANS");
  ASSERT_EQ(chown((Door() / "VARN.USR").c_str(), kDaemon, kDaemon), 0);
  ASSERT_EQ(chmod((Door() / "VARN.USR").c_str(), 0666), 0);
  root_.Write("door/VARN.SCR", "\"12-22-2026\"\r\n\"Ann\"\r\n120\r\n");  // the door's, root's
  const auto result = RunAs(kNobody, Standard(), context_);
  ASSERT_EQ(result.code, 0) << result.out;
  const std::string out = Unwrapped(result.out);
  const std::string door = Door().string();
  for (const std::string& said : std::vector<std::string>{
           "Warning: " + door + "/VARN.ANS is a symbolic link to " + root_.path().string() +
               "/secret, not a file of the door's own",
           "(and nobody cannot even read that)",
           "Remove the link and run varnok-setup again",
           "Warning: " + door +
               "/VARN.USR belongs to daemon, not to nobody, the user the door "
               "runs as",
           "As root: chown nobody: " + door + "/VARN.USR\n",
           "Warning: " + door +
               "/VARN.USR may be written by every user of the machine (mode "
               "0666): chmod o-w " +
               door + "/VARN.USR\n",
           "Warning: " + door + "/VARN.SCR belongs to root, not to nobody",
       })
    EXPECT_NE(out.find(Unwrapped(said)), std::string::npos) << said << "\n" << out;
  EXPECT_EQ(out.find("cannot save a game"), std::string::npos) << out;
  EXPECT_EQ(out.find("VARN1.CFG belongs"), std::string::npos) << out;
}

// A drop file in a folder that does not exist is taken (the BBS may make it when a node
// first runs the door), with a warning; one that exists says nothing.
TEST_F(RunSetupTest, ADropFileFolderThatDoesNotExistIsWarnedOf) {
  fs::create_directories(root_.path() / "sbbs" / "node1");
  Words words = Standard("3");
  words[5] = (root_.path() / "sbbs/NODE%N/DOOR.SYS").string();  // found in any case
  ASSERT_EQ(Run(words), 0) << err_.str();
  const std::string out = Unwrapped(out_.str());
  EXPECT_NE(out.find(Unwrapped(
                "Warning: the folders of 2 nodes' drop files do not exist (yet), node 2's " +
                (root_.path() / "sbbs/NODE2").string() + " the first: check --drop-file")),
            std::string::npos)
      << out;
  fs::create_directories(root_.path() / "sbbs" / "node2");
  fs::create_directories(root_.path() / "sbbs" / "node3");
  ASSERT_EQ(Run(words), 0) << err_.str();
  EXPECT_EQ(out_.str().find("Warning:"), std::string::npos) << out_.str();

  // The bulletin's folder likewise, which the door never makes.
  words.insert(words.begin(), {"--bulletin", (root_.path() / "text/TOP.ANS").string()});
  ASSERT_EQ(Run(words), 0) << err_.str();
  EXPECT_NE(Unwrapped(out_.str())
                .find(Unwrapped("Warning: the bulletin's folder " +
                                (root_.path() / "text").string() + " does not exist: make it")),
            std::string::npos)
      << out_.str();

  words = Standard("1");
  words[5] = (root_.path() / "nowhere/DOOR.SYS").string();
  ASSERT_EQ(Run(words), 0) << err_.str();
  EXPECT_NE(Unwrapped(out_.str())
                .find(Unwrapped("Warning: the folder of node 1's drop file, " +
                                (root_.path() / "nowhere").string() + ", does not exist (yet)")),
            std::string::npos)
      << out_.str();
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
