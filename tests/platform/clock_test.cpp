/*
 * Checks the clocks that the program takes its time and its waits from: mainly the fake clock,
 * whose time moves only when told, then the system clock and the choice between them by
 * environment variable. The fake clock carries a calendar time and a monotonic millisecond count,
 * and the tests compare both after advances, waits and pauses. Waits run on real descriptors from
 * a socket pair or pipe, so readiness comes from the kernel even where time is simulated. Date
 * arithmetic is covered by a table of boundary cases and a day-by-day round trip.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/date_time.h"
#include "platform/os/civil_days.h"

namespace {

using common::CivilTime;
using platform::FakeClock;

struct AdvanceCase {
  CivilTime start;
  int64_t ms;
  CivilTime expected;
};

class FakeClockAdvanceTest : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(FakeClockAdvanceTest, CivilArithmetic) {
  FakeClock clock(GetParam().start);
  clock.AdvanceMs(GetParam().ms);
  EXPECT_EQ(clock.Now(), GetParam().expected)
      << common::DateText(clock.Now()) << " " << common::TimeText(clock.Now());
}

// The last field of a time is in microseconds, so 999 ms shows as 999000. 2000 has a February 29
// and 2100 has none, which covers both century rules. The last row crosses a whole leap year: 366
// days lead from 1999-12-31 to 2000-12-31, and the other 34 to 2001-02-03.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, FakeClockAdvanceTest,
    ::testing::Values(
        AdvanceCase{{2026, 12, 22, 15, 0, 0, 0}, 999, {2026, 12, 22, 15, 0, 0, 999000}},
        AdvanceCase{{2026, 12, 22, 15, 0, 59, 0}, 1000, {2026, 12, 22, 15, 1, 0, 0}},
        AdvanceCase{{2026, 12, 22, 15, 59, 59, 500000}, 500, {2026, 12, 22, 16, 0, 0, 0}},
        AdvanceCase{{2026, 12, 22, 23, 59, 59, 0}, 1000, {2026, 12, 23, 0, 0, 0, 0}},
        AdvanceCase{{2026, 1, 31, 23, 59, 30, 0}, 60000, {2026, 2, 1, 0, 0, 30, 0}},
        AdvanceCase{{2026, 2, 28, 23, 0, 0, 0}, 3600000, {2026, 3, 1, 0, 0, 0, 0}},
        AdvanceCase{{2024, 2, 28, 23, 0, 0, 0}, 3600000, {2024, 2, 29, 0, 0, 0, 0}},
        AdvanceCase{{2000, 2, 28, 12, 0, 0, 0}, 86400000, {2000, 2, 29, 12, 0, 0, 0}},
        AdvanceCase{{2100, 2, 28, 12, 0, 0, 0}, 86400000, {2100, 3, 1, 12, 0, 0, 0}},
        AdvanceCase{{2026, 4, 30, 23, 59, 59, 0}, 1000, {2026, 5, 1, 0, 0, 0, 0}},
        AdvanceCase{{2026, 12, 31, 23, 59, 59, 0}, 2000, {2027, 1, 1, 0, 0, 1, 0}},
        AdvanceCase{{1999, 12, 31, 0, 0, 0, 0}, int64_t{400} * 86400000, {2001, 2, 3, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<AdvanceCase>& info) {
      const CivilTime& t = info.param.start;
      char name[64];
      // The name takes in both the start and the advance because gtest needs unique names within a
      // suite. It also accepts only letters, digits and underscores, so a row with negative
      // milliseconds would break on the minus sign.
      std::snprintf(name, sizeof name, "From%04d%02d%02dT%02d%02d%02dPlus%lldms", t.year, t.month,
                    t.day, t.hour, t.minute, t.second, static_cast<long long>(info.param.ms));
      return std::string(name);
    });

TEST(CivilDaysTest, RoundTripsEveryDayOfFourCenturies) {
  int year = 0, month = 0, day = 0;
  // Days before 1970 are negative, so the walk covers both signs. ASSERT stops at the first bad
  // day instead of reporting thousands.
  for (int64_t d = platform::DaysFromCivil(1900, 1, 1); d < platform::DaysFromCivil(2300, 1, 1);
       ++d) {
    platform::CivilFromDays(d, year, month, day);
    ASSERT_EQ(platform::DaysFromCivil(year, month, day), d);
  }
  // The round trip alone would also pass if both functions were shifted by the same number of
  // days; this pins day 0.
  EXPECT_EQ(platform::DaysFromCivil(1970, 1, 1), 0);
}

TEST(FakeClockTest, SetKeepsMonotonicTime) {
  FakeClock clock({2026, 12, 22, 10, 0, 0, 0});
  clock.AdvanceMs(1500);
  clock.Set({2026, 12, 1, 8, 30, 0, 0});
  EXPECT_EQ(clock.MonotonicMs(), 1500);
  EXPECT_EQ(common::TimeText(clock.Now()), "08:30:00");
  clock.AdvanceMs(-5000);  // time never goes back
  EXPECT_EQ(clock.MonotonicMs(), 1500);
}

// Tests watch fds[0] and write to fds[1] to make it readable. Both ends are closed in TearDown, so
// a test must not close them itself.
class SocketPair : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  void TearDown() override {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2] = {-1, -1};
};

using FakeClockWaitTest = SocketPair;

TEST_F(FakeClockWaitTest, AutoAdvanceJumpsToTheDeadline) {
  FakeClock clock({2026, 12, 22, 23, 59, 58, 0});
  pollfd p{fds[0], POLLIN, 0};
  EXPECT_FALSE(clock.Wait({&p, 1}, 5000));
  EXPECT_EQ(clock.MonotonicMs(), 5000);
  EXPECT_EQ(common::DateText(clock.Now()), "12-23-2026");
  EXPECT_EQ(common::TimeText(clock.Now()), "00:00:03");
  // A deadline already passed returns at once without moving time.
  EXPECT_FALSE(clock.Wait({&p, 1}, 1000));
  EXPECT_EQ(clock.MonotonicMs(), 5000);
}

TEST_F(FakeClockWaitTest, ReadyDescriptorWinsAndTimeStands) {
  FakeClock clock({2026, 12, 22, 12, 0, 0, 0});
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  pollfd p{fds[0], POLLIN, 0};
  EXPECT_TRUE(clock.Wait({&p, 1}, 60000));
  EXPECT_TRUE(p.revents & POLLIN);
  EXPECT_EQ(clock.MonotonicMs(), 0);
  // The byte was never read, so the descriptor is still ready and the pause ends early too.
  EXPECT_TRUE(clock.Pause({&p, 1}, 60000));
  EXPECT_EQ(clock.MonotonicMs(), 0);
}

TEST_F(FakeClockWaitTest, WaitWithoutDeadlineBlocksUntilInput) {
  FakeClock clock({2026, 12, 22, 12, 0, 0, 0});
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The writer in another process: the wait must really block in poll.
    (void)!write(fds[1], "x", 1);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(0);
  }
  pollfd p{fds[0], POLLIN, 0};
  // A deadline of -1 means none, so there is nothing to jump to and the fake time stays at 0.
  EXPECT_TRUE(clock.Wait({&p, 1}, -1));
  EXPECT_EQ(clock.MonotonicMs(), 0);
  int status = 0;
  waitpid(child, &status, 0);
}

TEST_F(FakeClockWaitTest, PauseJumpsEvenWithoutAutoAdvance) {
  FakeClock clock({2026, 12, 22, 12, 0, 0, 0}, /*auto_advance=*/false);
  pollfd p{fds[0], POLLIN, 0};
  EXPECT_FALSE(clock.Pause({&p, 1}, 2000));
  EXPECT_EQ(clock.MonotonicMs(), 2000);
}

TEST_F(FakeClockWaitTest, ControlDescriptorMovesTimeForWaits) {
  FakeClock clock({2026, 12, 22, 12, 0, 0, 0}, /*auto_advance=*/false);
  int control[2];
  ASSERT_EQ(pipe(control), 0);
  clock.SetControlFd(control[0]);
  ASSERT_EQ(write(control[1], "+400\n+700\n", 10), 10);
  pollfd p{fds[0], POLLIN, 0};
  // 1100 ms reach the deadline of 1000; the wait ends without input.
  EXPECT_FALSE(clock.Wait({&p, 1}, 1000));
  EXPECT_EQ(clock.MonotonicMs(), 1100);
  ASSERT_EQ(write(control[1], "+5", 2), 2);  // incomplete line: not yet applied
  EXPECT_FALSE(clock.Pause({&p, 1}, 0));
  EXPECT_EQ(clock.MonotonicMs(), 1100);
  // This completes the earlier "+5" to "+50", taking 1100 to 1150. The deadline below is 1100 + 40
  // = 1140; had reading the clock applied the advance first, it would be 1190 and not be reached.
  ASSERT_EQ(write(control[1], "0\n", 2), 2);
  // Reading the clock takes no advance: a deadline set now is counted from before it, as
  // when the advance was sent while the program was still drawing its prompt.
  const int64_t deadline = clock.MonotonicMs() + 40;
  EXPECT_EQ(common::TimeText(clock.Now()), "12:00:01");
  EXPECT_FALSE(clock.Wait({&p, 1}, deadline));
  EXPECT_EQ(clock.MonotonicMs(), 1150);
  close(control[1]);
  close(control[0]);
}

TEST(SystemClockTest, WaitHonoursTheDeadlineAndReadiness) {
  auto clock = platform::MakeSystemClock();
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  pollfd fd{p[0], POLLIN, 0};
  const int64_t start = clock->MonotonicMs();
  EXPECT_FALSE(clock->Wait({&fd, 1}, start + 20));
  // Only the lower bound is checked, since a busy machine may wake the process late.
  EXPECT_GE(clock->MonotonicMs(), start + 20);
  ASSERT_EQ(write(p[1], "x", 1), 1);
  EXPECT_TRUE(clock->Wait({&fd, 1}, clock->MonotonicMs() + 5000));
  close(p[0]);
  close(p[1]);
  const CivilTime now = clock->Now();
  EXPECT_GE(now.year, 2020);
}

TEST(TickTest, EighteenTicksASecond) {
  EXPECT_EQ(platform::TickSecondsToMs(0), 0);
  EXPECT_EQ(platform::TickSecondsToMs(-3), 0);
  // Rounding applies to the total, not to each second: 2 gives 1977 rather than 2 x 989 = 1978.
  EXPECT_EQ(platform::TickSecondsToMs(1), 989);
  EXPECT_EQ(platform::TickSecondsToMs(2), 1977);
  EXPECT_EQ(platform::TickSecondsToMs(60), 59319);
}

TEST(ClockFromEnvironmentTest, FakeStartMoment) {
  setenv("VARNOK_TEST_CLOCK", "2027-01-31 23:59:59", 1);
  // A control descriptor set in the surrounding environment must not affect this clock.
  unsetenv("VARNOK_TEST_CLOCK_FD");
  auto clock = platform::MakeClockFromEnvironment();
  EXPECT_EQ(clock->Now(), (CivilTime{2027, 1, 31, 23, 59, 59, 0}));
  EXPECT_FALSE(clock->Pause({}, 1000));
  EXPECT_EQ(common::DateText(clock->Now()), "02-01-2027");
  setenv("VARNOK_TEST_CLOCK", "garbage", 1);
  // Text that is no date yields some clock other than the fake one. The temporary clock lives
  // until the end of this statement, long enough for the cast.
  EXPECT_EQ(dynamic_cast<FakeClock*>(platform::MakeClockFromEnvironment().get()), nullptr);
  unsetenv("VARNOK_TEST_CLOCK");
}

}  // namespace
