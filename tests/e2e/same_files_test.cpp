// The files a month of play leaves are the same bytes on every machine the door runs on
// (x86-64, arm64, 32-bit armhf): scripted games through a DOOR.SYS and a PCBoard caller,
// varnkill's daily decay and its monthly close, a game of the new month. Every file is
// compared with the bytes committed in tests/e2e/golden/, written on x86-64. The month
// is played in December 2026 and across the 32-bit time_t limit (2038-01-19 03:14:08),
// by the test clock and, where libfaketime is installed, by the machine's own clock
// faked (so a 32-bit time_t would show): a drop file over 2 GiB is cut the same way.
//
// VARNOK_GOLDEN_OUT=DIR also writes the files a run leaves into DIR (to make new golden
// files after a deliberate change of a format).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dropfile/pcboard_fixture.h"
#include "support/door_process.h"
#include "support/program_command.h"
#include "support/scripted_caller.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

const fs::path kGolden = fs::path(VARNOK_SOURCE_DIR) / "tests/e2e/golden";
constexpr const char* kDoorSysCaller = "Test Caller";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The days of a month of play, as "YYYY-MM-DD HH:MM:SS".
struct Month {
  const char* name;        // the golden files' folder
  const char* first_day;   // two games
  const char* decay_day;   // varnkill: four days on, the scores decay
  const char* next_month;  // varnkill on the first of the next month, then a game
  const char* day_log;     // the day log the sysop starts with, of the first day
};

const Month kDecember2026{"december-2026", "2026-12-21 15:00:00", "2026-12-25 06:00:00",
                          "2027-01-01 00:05:00", "12-21-2026"};
// The first day starts on the first second a 32-bit time_t cannot hold.
const Month kJanuary2038{"january-2038", "2038-01-19 03:14:08", "2038-01-23 06:00:00",
                         "2038-02-01 00:05:00", "01-19-2038"};

enum class ClockKind {
  kTestClock,        // VARNOK_TEST_CLOCK: the door's own fake clock
  kFakedSystemClock  // the machine's clock, moved by libfaketime
};

// The environment that sets the clock of a program to `moment`.
std::map<std::string, std::string> ClockEnv(ClockKind kind, const std::string& moment) {
  if (kind == ClockKind::kTestClock) return {{"VARNOK_TEST_CLOCK", moment}, {"TZ", "UTC"}};
  // Preloaded into the program, or into the emulator that runs it (which reads the clock
  // for it); the emulator keeps it from the guest. AddressSanitizer would refuse to start
  // a program with a library preloaded before its own runtime.
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {{"LD_PRELOAD", VARNOK_TEST_FAKETIME},
          {"FAKETIME", "@" + moment},
          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
          {"TZ", "UTC"},
          {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
}

bool HaveFaketime() {
  return std::string(VARNOK_TEST_FAKETIME).size() > 0 && fs::exists(VARNOK_TEST_FAKETIME);
}

// A game directory with two nodes' drop files: a Linux BBS's DOOR.SYS for "Test Caller"
// (VARN.CFG), and PCBoard's PCBOARD.SYS with its user file for John Smith (PCB.CFG).
class Board {
 public:
  Board() {
    dir_.Write("VARN.CFG", "DOOR.SYS\r\nLinux BBS\r\nSys\r\nOp\r\n0,9,VARN.BUL\r\n");
    dir_.Write("PCB.CFG", "PCBOARD.SYS\r\nLinux BBS\r\nSys\r\nOp\r\n0,9,VARN.BUL\r\n");
    WriteDoorSys();
    pcboard_testing::PcboardSysFields pcboard;
    pcboard.minutes_left = 50;
    dir_.Write("PCBOARD.SYS", pcboard_testing::Build(pcboard));
    dir_.Write("USERS", pcboard_testing::Build(pcboard_testing::UserFileFields{}, 3) +
                            pcboard_testing::Build(pcboard_testing::UserFileFields{}));
    dir_.Write("PCBOARD.DAT", pcboard_testing::PcboardDat((dir_.path() / "USERS").string()));
  }
  const fs::path& path() const { return dir_.path(); }
  void Write(const std::string& name, const std::string& bytes) { dir_.Write(name, bytes); }
  // The BBS writes the caller's DOOR.SYS afresh for every call.
  void WriteDoorSys() { dir_.Write("DOOR.SYS", testing_support::LinuxDoorSys(kDoorSysCaller)); }

  // One scripted game through the drop file `config` names, at `env`'s clock.
  void PlayOneGame(const std::string& config, std::map<std::string, std::string> env) {
    DoorOptions options;
    options.program = VARNOK_BUILD_DIR "/varn10";
    options.directory = dir_.path();
    options.args = {config, "FD"};
    env["VARNOK_TEST_ROLLS"] = ScriptedCaller::kRolls;
    env["PCBDAT"] = (dir_.path() / "PCBOARD.DAT").string();
    options.env = env;
    DoorProcess door(options);
    ScriptedCaller caller;
    while (!caller.done()) ASSERT_TRUE(caller.PlayStep(door)) << caller.why();
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_FALSE(fs::exists(dir_.path() / "LINTEL.ERR")) << ReadBytes(dir_.path() / "LINTEL.ERR");
  }

  // varnkill in the game directory as cron runs it, at `env`'s clock.
  void RunVarnkill(const std::map<std::string, std::string>& env) {
    std::string command = "cd '" + dir_.path().string() + "' && env";
    for (const auto& [name, value] : env) command += " '" + name + "=" + value + "'";
    command += " " + testing_support::ShellCommandFor(VARNOK_BUILD_DIR "/varnkill") +
               " </dev/null >varnkill.out 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << ": " << ReadBytes(dir_.path() / "varnkill.out");
  }

  // The file `name` as the golden file `month/snapshot` holds it.
  void ExpectGolden(const Month& month, const std::string& snapshot, const std::string& name) {
    const std::string actual = ReadBytes(dir_.path() / name);
    EXPECT_TRUE(fs::exists(dir_.path() / name)) << name << " is missing";
    const fs::path golden = kGolden / month.name / (snapshot + "-" + name);
    if (const char* out = std::getenv("VARNOK_GOLDEN_OUT"); out != nullptr && *out != '\0') {
      fs::create_directories(fs::path(out) / month.name);
      std::ofstream(fs::path(out) / month.name / golden.filename(), std::ios::binary) << actual;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden;
    EXPECT_EQ(actual, ReadBytes(golden)) << golden;
  }

 private:
  TempDir dir_{"varnok-same-files"};
};

struct Case {
  const char* name;
  const Month* month;
  ClockKind clock;
};

class SameFilesEverywhere : public testing::TestWithParam<Case> {};

TEST_P(SameFilesEverywhere, AMonthOfPlayLeavesTheGoldenBytes) {
  const Case c = GetParam();
  if (c.clock == ClockKind::kFakedSystemClock && !HaveFaketime())
    GTEST_SKIP() << "libfaketime is not installed";
  const Month& month = *c.month;
  // What the faked clock leaves alone: the files that hold dates only. The drop files
  // written back hold the minutes the caller spent, which a running clock may round
  // either way.
  const bool all = c.clock == ClockKind::kTestClock;
  Board board;
  board.Write("VARN.USR", std::string("\"") + month.day_log + "\",\"Sys Op\",0\r\n");

  board.PlayOneGame("VARN.CFG", ClockEnv(c.clock, month.first_day));
  board.PlayOneGame("PCB.CFG", ClockEnv(c.clock, month.first_day));
  for (const char* name : {"VARN.SCR", "VARN.USR", "VARN.WIN"})
    board.ExpectGolden(month, "played", name);
  if (all) {
    for (const char* name : {"VARN.BUL", "DOOR.SYS", "PCBOARD.SYS", "USERS"})
      board.ExpectGolden(month, "played", name);
  }

  board.RunVarnkill(ClockEnv(c.clock, month.decay_day));
  for (const char* name : {"VARN.SCR", "VARN.BAK"}) board.ExpectGolden(month, "decayed", name);

  board.RunVarnkill(ClockEnv(c.clock, month.next_month));
  EXPECT_FALSE(fs::exists(board.path() / "VARN.SCR"));
  for (const char* name : {"VARN.WIN", "VARN.BAK"}) board.ExpectGolden(month, "closed", name);

  board.WriteDoorSys();
  board.PlayOneGame("VARN.CFG", ClockEnv(c.clock, month.next_month));
  for (const char* name : {"VARN.SCR", "VARN.USR", "VARN.WIN"})
    board.ExpectGolden(month, "next-month", name);
  if (all) {
    for (const char* name : {"VARN.BUL", "DOOR.SYS"}) board.ExpectGolden(month, "next-month", name);
  }
}

// A DOOR.SYS the BBS left at over 2 GiB (its lines, then a hole): read up to the door's
// bound and written back as the caller's 52 lines, as any other DOOR.SYS longer than the
// bound; the game is scored. On a 32-bit machine a door without the 64-bit file
// interface could not even open it (EOVERFLOW).
TEST(SameFilesEverywhere, ADropFileOver2GiBIsCutTheSameWay) {
  Board board;
  board.Write("VARN.USR", std::string("\"") + kDecember2026.day_log + "\",\"Sys Op\",0\r\n");
  const fs::path drop = board.path() / "DOOR.SYS";
  constexpr off_t kSize = (off_t{1} << 31) + 4096;
  ASSERT_EQ(truncate(drop.c_str(), kSize), 0);  // sparse: no blocks for the hole
  ASSERT_EQ(fs::file_size(drop), static_cast<uintmax_t>(kSize));
  board.PlayOneGame("VARN.CFG", ClockEnv(ClockKind::kTestClock, kDecember2026.first_day));
  board.ExpectGolden(kDecember2026, "played", "DOOR.SYS");
  EXPECT_NE(ReadBytes(board.path() / "VARN.SCR").find("\"Test Caller\"\r\n10840\r\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Months, SameFilesEverywhere,
    testing::Values(Case{"December2026", &kDecember2026, ClockKind::kTestClock},
                    Case{"Year2038", &kJanuary2038, ClockKind::kTestClock},
                    Case{"Year2038OnTheMachinesClock", &kJanuary2038,
                         ClockKind::kFakedSystemClock}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
