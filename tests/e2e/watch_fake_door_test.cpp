// varnwatch against doors it must not trust or must not wait for: another user's fake
// door in a shared door directory, texts that carry terminal controls, and a door that
// floods the watcher with screens and never reads. The real varnwatch runs on a
// pseudo-terminal of its own; the fake door is a process of the test's (support/fake_door).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/watch/watch_protocol.h"
#include "support/door_process.h"
#include "support/fake_door.h"
#include "support/watcher_process.h"

namespace {

namespace fs = std::filesystem;
namespace watch = platform::watch;
using testing_support::FakeDoor;
using testing_support::FakeDoorOptions;
using testing_support::TempDir;
using testing_support::WatcherOptions;
using testing_support::WatcherProcess;

constexpr uid_t kOther = 65534;  // the other user: an attacker, or the BBS's user
constexpr uid_t kTestsUser = static_cast<uid_t>(-1);

WatcherOptions Watcher(const fs::path& dir, std::vector<std::string> args, uid_t uid = kTestsUser) {
  WatcherOptions options;
  options.program = fs::path(VARNOK_BUILD_DIR) / "varnwatch";
  options.directory = dir;
  options.args = std::move(args);
  options.uid = uid;
  return options;
}

watch::Hello HelloOf(const std::string& caller, const std::string& activity = "Playing a game") {
  watch::Hello hello;
  hello.node = 1;
  hello.minutes_left = 42;
  hello.pid = 4242;
  hello.caller = caller;
  hello.activity = activity;
  hello.door = "Varnok v1.0";
  return hello;
}

// True when `output` has a control a terminal acts on: ESC, BEL, or a C1 control
// (U+0080..U+009F, in UTF-8 C2 80..C2 9F).
bool HasTerminalControl(const std::string& output) {
  for (size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if (byte == 0x1b || byte == 0x07) return true;
    if (byte == 0xc2 && i + 1 < output.size() &&
        static_cast<unsigned char>(output[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(output[i + 1]) <= 0x9f)
      return true;
  }
  return false;
}

struct TrustCase {
  const char* name;
  mode_t dir_mode;
  uid_t dir_owner;
  std::function<void(const fs::path&)> prepare;  // made by root before the fake door
  FakeDoorOptions door;
  uid_t watcher;
  bool trusted;
  const char* refusal;  // part of the one line varnwatch says when it refuses
};

// In a door directory open to other users, anyone can make .varnwatch and answer on a
// socket there. varnwatch talks only to a door whose folder, socket and process are its
// own user's or root's (or, for root, the door directory owner's): anything else is one
// line on standard error, exit status 1, and nothing sent.
TEST(WatchFakeDoor, AnotherUsersDoorIsNeverTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  const auto door_as = [](uid_t uid, std::string path = ".varnwatch/node1.sock",
                          bool files_by_test = false) {
    FakeDoorOptions options;
    options.uid = uid;
    options.socket_path = std::move(path);
    options.files_by_test = files_by_test;
    options.frames = {watch::EncodeHello(HelloOf("Fake Caller")),
                      watch::EncodeText(watch::Type::kBye, "The door has ended.")};
    return options;
  };
  const auto folder = [](mode_t mode) {
    return [mode](const fs::path& dir) {
      mkdir((dir / ".varnwatch").c_str(), mode);
      chmod((dir / ".varnwatch").c_str(), mode);
    };
  };
  const auto link = [](const char* at, const char* to) {
    return [at, to](const fs::path& dir) { fs::create_symlink(to, dir / at); };
  };
  const auto nothing = [](const fs::path&) {};
  const TrustCase cases[] = {
      {"another user's folder in a shared directory", 01777, 0, nothing, door_as(kOther),
       kTestsUser, false, ".varnwatch belongs to nobody (uid 65534), not to root"},
      {"a folder others may write", 01777, 0, folder(0777), door_as(kOther), kTestsUser, false,
       ".varnwatch can be written by other users (mode 0777)"},
      {"the folder a link to another user's", 01777, 0, link(".varnwatch", "elsewhere"),
       door_as(kOther, "elsewhere/node1.sock"), kTestsUser, false, ".varnwatch is a symbolic link"},
      {"the socket a link to another user's", 01777, 0,
       [](const fs::path& dir) {
         mkdir((dir / ".varnwatch").c_str(), 0700);
         fs::create_symlink("../elsewhere/node1.sock", dir / ".varnwatch" / "node1.sock");
       },
       door_as(kOther, "elsewhere/node1.sock"), kTestsUser, false,
       ".varnwatch/node1.sock is a symbolic link"},
      {"root's files, another user's process", 01777, 0, nothing,
       door_as(kOther, ".varnwatch/node1.sock", true), kTestsUser, false,
       "the door answering on .varnwatch/node1.sock runs as nobody (uid 65534)"},
      // The positive side of the same rule: the BBS's user's door is watched by root in
      // that user's door directory, and by that user anywhere.
      {"root watching the BBS user's door in its directory", 0755, kOther, nothing, door_as(kOther),
       kTestsUser, true, ""},
      {"the BBS user watching its own door", 01777, 0, nothing, door_as(kOther), kOther, true, ""},
  };
  for (const TrustCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("varnok-shared");
    ASSERT_EQ(chown(dir.path().c_str(), c.dir_owner, c.dir_owner), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), c.dir_mode), 0);
    c.prepare(dir.path());
    FakeDoorOptions options = c.door;
    options.directory = dir.path();
    FakeDoor door(options);

    WatcherProcess watcher(Watcher(dir.path(), {"1"}, c.watcher));
    const int code = watcher.WaitForExit(5000);
    if (code == 125 || code == 127) GTEST_SKIP() << "the build is out of another user's reach";
    const FakeDoor::Report report = door.Finish();
    if (c.trusted) {
      EXPECT_EQ(code, 0) << watcher.output;
      EXPECT_GT(report.bytes, 0u);  // it attached
      continue;
    }
    EXPECT_EQ(code, 1);
    EXPECT_NE(watcher.output.find(c.refusal), std::string::npos) << watcher.output;
    EXPECT_NE(watcher.output.find("varnwatch sent nothing"), std::string::npos) << watcher.output;
    EXPECT_EQ(std::count(watcher.output.begin(), watcher.output.end(), '\n'), 1) << watcher.output;
    EXPECT_FALSE(HasTerminalControl(watcher.output)) << watcher.output;
    EXPECT_EQ(report.bytes, 0u);
  }
}

// The node list refuses the same doors, and says which.
TEST(WatchFakeDoor, TheNodeListRefusesAnotherUsersDoor) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  TempDir dir("varnok-shared");
  ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
  FakeDoorOptions options;
  options.directory = dir.path();
  options.uid = kOther;
  options.frames = {watch::EncodeHello(HelloOf("Fake Caller"))};
  FakeDoor door(options);
  WatcherProcess list(Watcher(dir.path(), {}));
  EXPECT_EQ(list.WaitForExit(5000), 1);
  EXPECT_EQ(list.output.find("Fake Caller"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("varnwatch: .varnwatch belongs to nobody"), std::string::npos)
      << list.output;
  EXPECT_EQ(door.Finish().connections, 0);
}

// A door's folder is its user's alone (0700): another user who tries to watch it is told
// whose door it is and the command to watch it as that user, for a node and for the list.
TEST(WatchFakeDoor, AnotherUsersClosedDoorSaysWhoseItIsAndHowToWatchIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  constexpr uid_t kDaemon = 1;  // a third user, neither the door's nor root
  TempDir dir("varnok-closed");
  ASSERT_EQ(chown(dir.path().c_str(), kOther, kOther), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  FakeDoorOptions options;
  options.directory = dir.path();
  options.uid = kOther;
  options.frames = {watch::EncodeHello(HelloOf("Fake Caller"))};
  FakeDoor door(options);
  const std::string d = dir.path().string();
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"-d", d, "1"},
       "varnwatch: node 1: cannot open .varnwatch: Permission denied; it is the door of nobody "
       "(uid 65534): watch it as nobody or as root (as root: runuser -u nobody -- varnwatch -d " +
           d + " 1)"},
      {{"-d", d},
       "varnwatch: cannot open .varnwatch: Permission denied; it is the door of nobody (uid "
       "65534): watch it as nobody or as root (as root: runuser -u nobody -- varnwatch -d " +
           d + ")"},
  };
  for (const auto& c : cases) {
    WatcherProcess watcher(Watcher(dir.path(), c.args, kDaemon));
    const int code = watcher.WaitForExit(5000);
    if (code == 125 || code == 127) GTEST_SKIP() << "the build is out of another user's reach";
    EXPECT_EQ(code, 1) << watcher.output;
    EXPECT_NE(watcher.output.find(c.said + "\r\n"), std::string::npos) << watcher.output;
    EXPECT_EQ(std::count(watcher.output.begin(), watcher.output.end(), '\n'), 1) << watcher.output;
  }
  EXPECT_EQ(door.Finish().connections, 0);
}

// Where no door runs, varnwatch says where it looked, and of -d when none was named.
TEST(WatchFakeDoor, ADirectoryWithoutNodesSaysWhereVarnwatchLooks) {
  TempDir dir("varnok-empty");
  const std::string d = dir.path().string();
  const std::string looks =
      "varnwatch looks in the directory it runs in: run it in the door's directory, or name that "
      "with -d DIRECTORY";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string said;
  } cases[] = {
      {{}, 0, "No node is running in " + d + ": " + looks + ".\r\n"},
      {{"-d", d}, 0, "No node is running in " + d + ".\r\n"},
      {{"1"},
       1,
       "varnwatch: node 1: no door is running there (no .varnwatch in this directory; " + looks +
           ")\r\n"},
      {{"-d", d, "1"},
       1,
       "varnwatch: node 1: no door is running there (no .varnwatch in this directory)\r\n"},
  };
  for (const auto& c : cases) {
    WatcherProcess watcher(Watcher(dir.path(), c.args));
    EXPECT_EQ(watcher.WaitForExit(5000), c.code) << watcher.output;
    EXPECT_NE(watcher.output.find(c.said), std::string::npos) << watcher.output;
  }
}

// Whatever a door sends as text (the node list's caller and activity, a refusal, a
// goodbye) reaches the sysop's terminal with its control bytes made visible: no escape
// sequence, no OSC, no bell, no C1 control.
TEST(WatchFakeDoor, TextsFromTheDoorShowTheirControlsVisibly) {
  const std::string osc = "\x1b]0;pwned\x07";
  const std::string clear = "\x1b[2J";
  struct Case {
    const char* name;
    std::vector<std::string> frames;
    std::vector<std::string> args;
    int code;
    std::string shown;
    bool curses;  // the watch had started: the terminal library's own controls are there
  };
  const Case cases[] = {
      {"the node list's fields",
       {watch::EncodeHello(HelloOf(osc + "Eve", clear + "Playing\x9b\x07"))},
       {},
       0,
       "^[]0;pwned^GEve",
       false},
      {"the node list's refusal",
       {watch::EncodeText(watch::Type::kRefused, clear + osc + "No")},
       {},
       0,
       "(^[[2J^[]0;pwned^GNo)",
       false},
      {"a refusal",
       {watch::EncodeText(watch::Type::kRefused, clear + osc + "No")},
       {"1"},
       1,
       "varnwatch: node 1: ^[[2J^[]0;pwned^GNo",
       false},
      {"a goodbye",
       {watch::EncodeHello(HelloOf("Eve")),
        watch::EncodeText(watch::Type::kBye, osc + clear + "gone\x9b")},
       {"1"},
       1,
       "varnwatch: node 1: ^[]0;pwned^G^[[2Jgone\xc2\xa2",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("varnok-texts");
    FakeDoorOptions options;
    options.directory = dir.path();
    options.frames = c.frames;
    FakeDoor door(options);
    WatcherProcess watcher(Watcher(dir.path(), c.args));
    EXPECT_EQ(watcher.WaitForExit(5000), c.code) << watcher.output;
    EXPECT_NE(watcher.output.find(c.shown), std::string::npos) << watcher.output;
    EXPECT_EQ(watcher.output.find(osc), std::string::npos);
    EXPECT_EQ(watcher.output.find("\xc2\x9b"), std::string::npos);
    if (!c.curses) {
      EXPECT_FALSE(HasTerminalControl(watcher.output)) << watcher.output;
    }
  }
  // The activity's C1 byte is its code page 437 glyph, never the control.
  TempDir dir("varnok-texts");
  FakeDoorOptions options;
  options.directory = dir.path();
  options.frames = {watch::EncodeHello(HelloOf("Eve", "Playing\x9b"))};
  FakeDoor door(options);
  WatcherProcess list(Watcher(dir.path(), {}));
  EXPECT_EQ(list.WaitForExit(5000), 0);
  EXPECT_NE(list.output.find("Playing\xc2\xa2"), std::string::npos) << list.output;
}

// The door asks for the sysop's shell only after the sysop's F5: a door that asks
// unprompted gets the answer that the shell is over, and no shell runs.
TEST(WatchFakeDoor, NoShellTheSysopDidNotAskFor) {
  TempDir dir("varnok-shell");
  FakeDoorOptions options;
  options.directory = dir.path();
  options.frames = {watch::EncodeHello(HelloOf("Eve")), watch::EncodeEmpty(watch::Type::kRunShell),
                    watch::EncodeText(watch::Type::kBye, "The door has ended.")};
  FakeDoor door(options);
  WatcherProcess watcher(Watcher(dir.path(), {"1"}));
  EXPECT_EQ(watcher.WaitForExit(5000), 0) << watcher.output;
  EXPECT_EQ(watcher.output.find("in the shell"), std::string::npos) << watcher.output;
  // What it sent: its attach, then that the shell is over.
  EXPECT_EQ(door.Finish().bytes,
            watch::EncodeAttach().size() + watch::EncodeEmpty(watch::Type::kShellDone).size());
}

enum class End { kSigterm, kSigint, kSighup, kDetach, kTerminalClosed };

struct EndCase {
  const char* name;
  End how;
};

class WatchFloodingDoor : public ::testing::TestWithParam<EndCase> {};

// A door that keeps sending screens and never reads what the watcher sends: the watcher
// never waits on it, so a signal, Ctrl-] or the terminal closing still end it at once.
TEST_P(WatchFloodingDoor, CannotHoldTheWatcher) {
  TempDir dir("varnok-flood");
  FakeDoorOptions options;
  options.directory = dir.path();
  options.frames = {watch::EncodeHello(HelloOf("Flood")), watch::EncodeScreen({})};
  options.flood = true;
  FakeDoor door(options);
  WatcherProcess watcher(Watcher(dir.path(), {"1"}));
  ASSERT_TRUE(door.WaitUntilStalled(watcher))
      << watcher.output.size() << " " << watcher.output.substr(0, 300) << " exited "
      << watcher.WaitForExit(10);
  switch (GetParam().how) {
    case End::kSigterm:
      watcher.Signal(SIGTERM);
      break;
    case End::kSigint:
      watcher.Signal(SIGINT);
      break;
    case End::kSighup:
      watcher.Signal(SIGHUP);
      break;
    case End::kDetach:
      watcher.Type("\x1d");
      break;
    case End::kTerminalClosed:
      watcher.CloseTerminal();
      break;
  }
  EXPECT_EQ(watcher.WaitForExit(2000), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WatchFloodingDoor,
    ::testing::Values(EndCase{"Sigterm", End::kSigterm}, EndCase{"Sigint", End::kSigint},
                      EndCase{"Sighup", End::kSighup}, EndCase{"Detach", End::kDetach},
                      EndCase{"TerminalClosed", End::kTerminalClosed}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
