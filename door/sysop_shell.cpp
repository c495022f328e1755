// F5: the sysop leaves for a shell on the local terminal (or in the terminal of the
// watcher who pressed it) while the caller waits.
#include <string>

#include "door/display.h"
#include "door/input.h"
#include "door/sysop.h"
#include "door/watch.h"

namespace door {

void SysopShell(Door& door) {
  const InterruptedInput interrupted(door);

  NewLines(door, 1);
  PrintAt(door, std::string_view("Sysop has exited to DOS ..."), 12, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  NewLines(door, 1);

  auto& screen = door.console.screen();
  const int window_top = screen.WindowTop();
  const int window_bottom = screen.WindowBottom();
  screen.SetWindow(1, 25);
  screen.ClearAll(0x07);
  PresentOutput(door);  // the caller reads that the sysop is away while the shell runs
  const std::string activity = door.state.activity;
  door.state.activity = "Waiting while the sysop is in a shell";
  // F5 from a watcher: the shell runs in the sysop's terminal there.
  if (!RunShellAtWatcher(door)) {
    door.console.Suspend();
    if (door.run_shell) door.run_shell();
    door.console.Resume();
  }
  door.state.activity = activity;
  screen.ClearAll(0x07);
  screen.SetWindow(window_top, window_bottom);

  // The time in the shell is not the caller's inactivity.
  MarkActivity(door);

  ClearScreen(door, 0);
  NewLines(door, 2);
  PrintAt(door, std::string_view("I'm back. Thanks for waiting!"), 11, 0, 0, 0, 0, 0, 1, 1, 0, 0);
  PressEnter(door);
  interrupted.Restore(door);
}

}  // namespace door
