// The door's one way of waiting for input: a blocking poll on the caller's line, the
// local keyboard, the watchers and the hang-up signal, up to a deadline on the monotonic
// clock.
#include <poll.h>

#include <vector>

#include "door/input.h"
#include "platform/os/signals.h"

namespace door {

namespace {
// The benchmarks' baseline build (VARNOK_BUSY_POLL_BASELINE=ON, never the default) polls
// without waiting, as an input loop that spins would.
constexpr bool kBusyPollBaseline = VARNOK_BUSY_POLL_BASELINE != 0;
}  // namespace

void PresentOutput(Door& door) {
  if (door.line) door.line->Flush();  // a closed line has nothing kept
  // F9, a chat, the error trap and the drop file say whether the sysop's own terminal
  // shows the local screen; the screen itself (and every watcher) is kept either way.
  door.console.SetTerminalShown(!door.state.display_known || door.caller.local_display == -1);
  door.console.Present();
}

void WaitForInput(Door& door, int64_t deadline_ms) {
  const bool remote = door.caller.local_mode == 0 && door.line && door.line->IsOpen();
  // Something already buffered needs no wait.
  if (door.console.KeyPending()) return;
  if (remote && door.line->CharWaiting()) return;
  // A hang-up that came after the input loop's own check: no wait, the loop's next pass
  // reports it (a wait would last until the next deadline, for ever on a test clock).
  if (platform::HangupReceived()) return;

  std::vector<pollfd> fds;
  if (remote && door.line->InputFd() >= 0) fds.push_back({door.line->InputFd(), POLLIN, 0});
  // Always watched: a hang-up arriving after the check above makes its descriptor
  // readable, so it cannot slip in between the check and the poll.
  if (platform::HangupFd() >= 0) fds.push_back({platform::HangupFd(), POLLIN, 0});
  const size_t own = fds.size();
  for (;;) {
    PresentOutput(door);
    door.console.AddWaitFds(fds);  // the local keyboard and the watchers
    if (!door.clock.Wait(fds, kBusyPollBaseline ? door.clock.MonotonicMs() : deadline_ms)) return;
    if (door.console.ServeWait(fds) || door.console.KeyPending()) return;
    fds.resize(own);  // woken by the watchers alone: wait on
  }
}

}  // namespace door
