// A hang-up that arrives after the input loop's own check, just before it goes to wait,
// must not leave the door asleep until the next deadline: the wait ends at once and the
// loop's next pass reports the carrier lost.
#include <gtest/gtest.h>
#include <signal.h>

#include "door/input.h"
#include "platform/os/signals.h"
#include "support/test_door.h"

namespace {

TEST(WaitForInput, AHangUpAlreadyReceivedEndsTheWaitAtOnce) {
  platform::InstallSignalHandlers();
  testing_support::TestDoor door;  // its fake clock jumps to the deadline of a wait
  raise(SIGHUP);
  ASSERT_TRUE(platform::HangupReceived());
  const int64_t before = door->clock.MonotonicMs();
  door::WaitForInput(*door, before + 5000);
  EXPECT_EQ(door->clock.MonotonicMs(), before) << "the wait ran to its deadline";
  platform::ResetHangupForTests();
}

}  // namespace
