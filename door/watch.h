#pragma once
// The node's watch socket: sysops attach to the running door from any terminal of the
// machine (varnwatch) and get its local console, screen and keys.
#include "door/door.h"

namespace door {

// Listens for watchers on .varnwatch/node<N>.sock in the door's directory (N the
// caller's node). A door that cannot have the socket (another live door of that node
// holds it, the folder belongs to someone else) runs without one.
void StartWatchSocket(Door& door);

// F5 pressed by a watcher: its varnwatch runs the sysop's shell in its own terminal
// while the door waits, still noticing a caller who hangs up. Returns once the watcher
// says the shell ended, detaches or is dropped; false (and nothing done) when the last
// key came from the console's own keyboard.
bool RunShellAtWatcher(Door& door);

}  // namespace door
