// Second-counted waits: 18 PC timer ticks per "second", blocking on the clock. A hang-up
// ends a wait at once: the caller is gone and the door should hand back the drop file
// before the BBS runs out of patience.
#include <poll.h>

#include <vector>

#include "door/draw.h"
#include "door/input.h"
#include "platform/os/signals.h"

namespace door {

namespace {

void PauseFor(Door& door, int count, bool key_ends_it) {
  const int64_t deadline = door.clock.MonotonicMs() + platform::TickSecondsToMs(count);
  std::vector<pollfd> fds;
  if (platform::HangupFd() >= 0) fds.push_back({platform::HangupFd(), POLLIN, 0});
  const size_t own = fds.size();
  for (;;) {
    // The keyboard ends the pause when a key may; the watchers are served either way.
    PresentOutput(door);  // the caller and the sysop see what the wait is for
    door.console.AddWaitFds(fds, key_ends_it);
    if (!door.clock.Pause(fds, deadline)) return;
    if (door.console.ServeWait(fds) || (key_ends_it && door.console.KeyPending())) return;
    fds.resize(own);
  }
}

}  // namespace

void WaitSeconds(Door& door, int count) {
  if (count <= 0) return;
  PauseFor(door, count, false);
}

void WaitSecondsOrKey(Door& door, int count) {
  if (count <= 0 || door.console.KeyPending()) return;
  PauseFor(door, count, true);
}

}  // namespace door
