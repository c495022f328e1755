// Callers hang up at random points of a game: the line closes (end of input), or the BBS
// sends SIGHUP or SIGTERM. Every time the door ends with 0, hands back the whole drop file
// and leaves the score file readable. The points come from a seeded generator; the seed
// is printed, and VARNOK_TEST_SEED repeats a run.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "common/score_file.h"
#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

constexpr int kSessions = 30;
constexpr const char* kCaller = "Hangup Caller";
const std::string kDayLog = std::string("\"12-22-2026\",\"") + kCaller + "\",0\r\n";

enum class Way { kCloseLine, kSighup, kSigterm };
const char* Name(Way w) {
  return w == Way::kCloseLine ? "line closed" : w == Way::kSighup ? "SIGHUP" : "SIGTERM";
}

uint32_t Seed() {
  if (const char* text = std::getenv("VARNOK_TEST_SEED"); text && *text)
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

struct Session {
  TempDir dir{"varnok-hangup"};
  std::unique_ptr<DoorProcess> door;

  explicit Session(bool small_line_buffers = false) {
    dir.Write("VARN.CFG", "DOOR.SYS\r\nLinux BBS\r\nSys\r\nOp\r\n0,9,VARN.BUL\r\n");
    dir.Write("DOOR.SYS", testing_support::LinuxDoorSys(kCaller, 60));
    dir.Write("VARN.USR", kDayLog);
    DoorOptions options;
    options.program = VARNOK_BUILD_DIR "/varn10";
    options.directory = dir.path();
    options.args = {"VARN.CFG", "FD"};
    options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                   {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                   {"TERM", "dumb"}};
    options.small_line_buffers = small_line_buffers;
    door = std::make_unique<DoorProcess>(options);
  }
};

// The drop file a whole game hands back, less its minutes-left line.
std::string WithoutMinutesLeft(const std::string& drop) {
  std::string out;
  for (int n = 1; n <= testing_support::LineCount(drop); ++n)
    if (n != 19) out += testing_support::LineOf(drop, n) + "\n";
  return out;
}

TEST(HangUps, EverySessionEndsCleanlyAndHandsBackTheWholeDropFile) {
  // What an uninterrupted game hands back.
  std::string reference;
  {
    Session s;
    ScriptedCaller caller;
    while (!caller.done()) ASSERT_TRUE(caller.PlayStep(*s.door)) << caller.why();
    ASSERT_EQ(s.door->WaitForExit(), 0);
    reference = s.dir.Read("DOOR.SYS");
    ASSERT_EQ(testing_support::LineCount(reference), 52);
    ASSERT_TRUE(testing_support::AllCrLf(reference));
  }

  const uint32_t seed = Seed();
  std::printf("hang-up seed: %u (VARNOK_TEST_SEED=%u repeats this run)\n", seed, seed);
  std::mt19937 random(seed);
  for (int i = 0; i < kSessions; ++i) {
    const Way way = static_cast<Way>(random() % 3);
    const int at_step = static_cast<int>(random() % ScriptedCaller::kSteps);
    // Either while the door waits for the key, or just after it was sent, while the door
    // is busy with it (drawing, scoring, writing its files).
    const bool after_key = random() % 2 == 0;
    SCOPED_TRACE(testing::Message()
                 << "seed " << seed << ", session " << i << ": " << Name(way) << " at step "
                 << at_step << (after_key ? " after its key" : " before its key"));
    Session s;
    ScriptedCaller caller;
    while (caller.step() < at_step) ASSERT_TRUE(caller.PlayStep(*s.door)) << caller.why();
    ASSERT_TRUE(caller.WaitReady(*s.door)) << caller.why();
    if (after_key) s.door->Type(caller.TakeKey());
    switch (way) {
      case Way::kCloseLine:
        s.door->HangUp();
        break;
      case Way::kSighup:
        s.door->Signal(SIGHUP);
        break;
      case Way::kSigterm:
        s.door->Signal(SIGTERM);
        break;
    }
    ASSERT_EQ(s.door->WaitForExit(), 0);

    const std::string drop = s.dir.Read("DOOR.SYS");
    EXPECT_TRUE(testing_support::AllCrLf(drop)) << drop;
    EXPECT_EQ(WithoutMinutesLeft(drop), WithoutMinutesLeft(reference));
    const std::string minutes = testing_support::LineOf(drop, 19);
    EXPECT_TRUE(minutes == "60" || minutes == "59") << minutes;

    // The score file holds the caller's entry from the start or from the whole game.
    for (const auto& e : common::ParseScoreFile(s.dir.Read("VARN.SCR"))) {
      EXPECT_EQ(e.name, kCaller);
      EXPECT_TRUE(e.score == 0 || e.score == ScriptedCaller::kScore) << e.score;
    }
    for (const auto& e : std::filesystem::directory_iterator(s.dir.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

}  // namespace

namespace {

// A caller whose terminal stops reading (flow control, a stalled link) holds the door's
// output up; the BBS's hang-up must still end the door, with the drop file handed back.
class StalledCaller : public testing::TestWithParam<Way> {};

TEST_P(StalledCaller, HangUpEndsADoorBlockedOnItsOutput) {
  Session s(/*small_line_buffers=*/true);
  DoorProcess& door = *s.door;
  // The ANSI probe is answered, then nothing more is read: the title screen does not fit.
  ASSERT_TRUE(door.WaitFor([&](const testing_support::CallerTerminal&) {
    return door.transcript.find("\x1b[6n") != std::string::npos;
  }));
  int unread = -1;
  for (int still = 0, looks = 0; still < 5 && looks < 250; ++looks) {
    poll(nullptr, 0, 20);
    const int now = door.UnreadBytes();
    still = now == unread ? still + 1 : 0;
    unread = now;
  }
  ASSERT_GT(unread, 0);
  // Where the door sleeps (here: in the kernel's send to the caller), for the log.
  std::ifstream wchan("/proc/" + std::to_string(door.pid()) + "/wchan");
  std::string where;
  wchan >> where;
  std::printf("door blocked in %s with %d bytes unread\n", where.c_str(), unread);

  switch (GetParam()) {
    case Way::kCloseLine:
      door.HangUp();
      break;
    case Way::kSighup:
      door.Signal(SIGHUP);
      break;
    case Way::kSigterm:
      door.Signal(SIGTERM);
      break;
  }
  // Still nothing read: the door must not wait for the caller to take its output.
  EXPECT_EQ(door.Reap(5000), 0);
  const std::string drop = s.dir.Read("DOOR.SYS");
  EXPECT_TRUE(testing_support::AllCrLf(drop)) << drop;
  EXPECT_EQ(testing_support::LineCount(drop), 52);
  EXPECT_EQ(testing_support::LineOf(drop, 10), kCaller);
}

INSTANTIATE_TEST_SUITE_P(Ways, StalledCaller,
                         testing::Values(Way::kCloseLine, Way::kSighup, Way::kSigterm),
                         [](const testing::TestParamInfo<Way>& info) {
                           return std::string(info.param == Way::kCloseLine ? "LineClosed"
                                              : info.param == Way::kSighup  ? "Sighup"
                                                                            : "Sigterm");
                         });

}  // namespace
