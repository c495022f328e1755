#pragma once
// A door for tests: a fake clock, a headless local console, and a caller on the other
// end of a socket pair. The caller's bytes are read back exactly; keys are typed from
// the caller's side (Type) or the sysop's (console->PushKey).
#include <functional>
#include <memory>
#include <string>

#include "door/door.h"
#include "platform/console/local_console.h"
#include "platform/os/clock.h"

namespace testing_support {

struct TestDoorOptions {
  bool remote = true;  // a caller on the line (local_mode 0)
  bool ansi = true;    // ansi_enabled -1
  bool color = true;   // color_enabled -1
  bool local_display = true;
  common::CivilTime start{2026, 12, 22, 15, 0, 0, 0};
  // false: waits block until a descriptor is ready and time moves only when told, as a
  // door racing another process for a lock needs (an advancing clock would run out the
  // lock's deadline at once).
  bool auto_advance = true;
  // Makes the local console instead of a headless one (a scripted keyboard, say).
  std::function<std::unique_ptr<platform::LocalConsole>()> make_console = nullptr;
};

class TestDoor {
 public:
  explicit TestDoor(TestDoorOptions options = {});
  ~TestDoor();

  door::Door& operator*() { return door; }
  door::Door* operator->() { return &door; }

  // Everything the caller has received since the last call.
  std::string ReadCaller();
  // Bytes typed by the caller.
  void Type(const std::string& bytes);
  // The caller hangs up (closes its end).
  void HangUp();

  platform::FakeClock clock;
  std::unique_ptr<platform::LocalConsole> console;
  door::Door door;
  int caller_fd = -1;  // the caller's end
  int door_fd = -1;    // the door's end (owned here)
};

}  // namespace testing_support
