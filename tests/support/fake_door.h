#pragma once
// A fake door on a node's watch socket, for varnwatch's tests: a process of its own
// (forked from the test, no program run) that binds and listens where it is told, as the
// user it is told, answers every watcher with the frames it is given and counts what the
// watchers send it. It plays the other user's door that must never be trusted, a door
// whose texts carry terminal controls, and a door that floods a watcher with screens and
// never reads.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class WatcherProcess;

struct FakeDoorOptions {
  std::filesystem::path directory;  // the door's directory
  // Where it listens, relative to the directory; the folder is made (0700) when missing.
  std::string socket_path = ".varnwatch/node1.sock";
  uid_t uid = static_cast<uid_t>(-1);  // the user it runs as; -1: the test's own
  // The folder and the socket made by the test's user, only the listening done as `uid`
  // (the files look right, the process behind them is another user's).
  bool files_by_test = false;
  std::vector<std::string> frames;  // sent to each watcher as it connects
  // After the frames, screen updates without end; nothing the watcher sends is read.
  bool flood = false;
};

class FakeDoor {
 public:
  explicit FakeDoor(const FakeDoorOptions& options);  // returns once it listens; throws
  ~FakeDoor();
  FakeDoor(const FakeDoor&) = delete;
  FakeDoor& operator=(const FakeDoor&) = delete;

  // flood: waits until a watcher that has taken thousands of updates no longer takes
  // what the door sends (its side of the socket full), reading the watcher's terminal
  // meanwhile (a terminal nobody reads would hold it up instead). False when that did
  // not happen within `timeout_ms` (long: a sanitizer build under qemu-user on two CPUs
  // takes its thousands of updates slowly; a watcher that never stalls still fails).
  bool WaitUntilStalled(WatcherProcess& watcher, int timeout_ms = 60000);

  // Ends the fake door. What watchers did until then: the connections made to it and the
  // bytes they sent (all of what a watcher that has ended sent).
  struct Report {
    int connections = -1;
    size_t bytes = 0;
  };
  Report Finish();

 private:
  pid_t pid_ = -1;
  int control_ = -1;  // written to: report and end
  int report_ = -1;   // read from: "listening", "stalled", the report
};

}  // namespace testing_support
