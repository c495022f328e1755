// The door's one way of waiting for input: a blocking poll on the caller's line, the
// local keyboard and the hang-up signal, up to a deadline on the monotonic clock.
#include <poll.h>

#include <vector>

#include "door/input.h"
#include "platform/signals.h"

namespace door {

void WaitForInput(Door& door, int64_t deadline_ms) {
  const bool remote = door.caller.local_mode == 0 && door.line && door.line->IsOpen();
  // Something already buffered needs no wait.
  if (door.console.KeyPending()) return;
  if (remote && door.line->CharWaiting()) return;

  std::vector<pollfd> fds;
  if (remote && door.line->InputFd() >= 0) fds.push_back({door.line->InputFd(), POLLIN, 0});
  if (door.console.KeyboardFd() >= 0) fds.push_back({door.console.KeyboardFd(), POLLIN, 0});
  // Once a hang-up has been seen it is reported by the line (or the input loop); watching
  // the descriptor again would only wake every wait at once.
  if (platform::HangupFd() >= 0 && !platform::HangupReceived()) {
    fds.push_back({platform::HangupFd(), POLLIN, 0});
  }
  door.console.Present();
  door.clock.Wait(fds, deadline_ms);
}

}  // namespace door
