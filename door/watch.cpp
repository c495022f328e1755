// The door's side of varnwatch: the node's watch socket and the shell run in a
// watcher's terminal.
#include "door/watch.h"

#include <poll.h>

#include <vector>

#include "door/input.h"
#include "platform/os/signals.h"
#include "platform/watch/watch_server.h"

namespace door {

void StartWatchSocket(Door& door) {
  auto server = platform::WatchServer::Open(door.caller.node_number);
  if (!server) return;
  server->SetNodeInfo([&door] {
    platform::watch::Hello hello;
    hello.node = door.caller.node_number;
    hello.minutes_left = door.caller.minutes_left;
    hello.caller = door.caller.caller_name;
    hello.activity = door.state.chat_active != 0 ? "Chatting with the sysop" : door.state.activity;
    hello.door = door.state.door_title + door.state.door_version;
    return hello;
  });
  door.watchers = server.get();
  door.console.AttachFrontEnd(std::move(server));
}

bool RunShellAtWatcher(Door& door) {
  const int watcher = door.console.LastKeySource();
  platform::WatchServer* watchers = door.watchers;
  if (watcher == 0 || watchers == nullptr) return false;
  if (!watchers->StartShell(watcher)) return true;  // gone already: no shell to wait for

  // The caller's line is watched for a hang-up only (POLLRDHUP and the always-reported
  // POLLHUP), not for keys: what the caller types meanwhile waits for the input after it.
  const bool remote = door.caller.local_mode == 0 && door.line && door.line->InputFd() >= 0;
  bool watch_line = remote;
  while (watchers->ShellRunning(watcher)) {
    if (platform::HangupReceived()) CarrierLost(door);
    std::vector<pollfd> fds;
    if (watch_line) fds.push_back({door.line->InputFd(), POLLRDHUP, 0});
    if (platform::HangupFd() >= 0) fds.push_back({platform::HangupFd(), POLLIN, 0});
    PresentOutput(door);
    door.console.AddWaitFds(fds, /*keyboard=*/false);
    door.clock.Wait(fds, -1);
    if (!door.console.ServeWait(fds)) continue;
    if (watch_line && fds[0].revents != 0) {
      if (door.line->CarrierLost()) CarrierLost(door);
      // Still there (a line that reports no hang-up this way): the hang-up signal stays
      // watched, the line no longer, so that it cannot keep the wait spinning.
      watch_line = false;
    }
  }
  return true;
}

}  // namespace door
