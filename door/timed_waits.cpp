// Second-counted waits: 18 PC timer ticks per "second", blocking on the clock.
#include <poll.h>

#include <vector>

#include "door/draw.h"

namespace door {

void WaitSeconds(Door& door, int count) {
  if (count <= 0) return;
  door.console.Present();  // the sysop sees what the wait is for
  const int64_t deadline = door.clock.MonotonicMs() + platform::TickSecondsToMs(count);
  door.clock.Pause({}, deadline);
}

void WaitSecondsOrKey(Door& door, int count) {
  if (count <= 0 || door.console.KeyPending()) return;
  door.console.Present();
  const int64_t deadline = door.clock.MonotonicMs() + platform::TickSecondsToMs(count);
  std::vector<pollfd> fds;
  if (door.console.KeyboardFd() >= 0) fds.push_back({door.console.KeyboardFd(), POLLIN, 0});
  door.clock.Pause(fds, deadline);
}

}  // namespace door
