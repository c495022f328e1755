/*
 * Joins a door to a caller played by the test through a Unix socket pair, so both sides run in one
 * process without a modem or network. The constructor fills in the caller record and state the
 * door starts from, and opens a line only for a remote caller. Type and ReadCaller then work on
 * the caller's end while the door's line uses the other.
 */
#include "support/test_door.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

// The console is made before the door, which is handed a reference to it.
TestDoor::TestDoor(TestDoorOptions options)
    : clock(options.start, options.auto_advance),
      console(options.make_console ? options.make_console() : platform::MakeHeadlessConsole()),
      door(clock, *console) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair");
  door_fd = fds[0];
  caller_fd = fds[1];
  // Only the caller's end is made non-blocking: ReadCaller reads until nothing is left and would
  // otherwise hang on an empty socket.
  fcntl(caller_fd, F_SETFL, fcntl(caller_fd, F_GETFL) | O_NONBLOCK);
  const int fd = door_fd;
  door.make_line = [fd](bool) { return platform::MakeFdLine(fd, fd); };
  auto& c = door.caller;
  c.caller_name = "Test Caller";
  c.first_name = "Test";
  c.baud_text = options.remote ? "38400" : "LOCAL";
  c.local_mode = options.remote ? 0 : 1;
  c.ansi_enabled = options.ansi ? -1 : 0;
  c.color_enabled = options.color ? -1 : 0;
  c.local_display = options.local_display ? -1 : 0;
  door.state.display_known = true;  // the test gives the caller record whole
  c.minutes_allowed = 60;
  c.node_number = 1;
  c.com_port = 1;
  door.state.door_title = "Varnok";
  door.state.door_version = " v1.0";
  door.state.inactivity_limit = 180;
  door.state.bbs_name = "Test BBS";
  if (options.remote) {
    door.line = door.make_line(true);
    int status = 0;
    door.line->Open(1, status, true);
  }
}

TestDoor::~TestDoor() {
  // The line goes first because it works on door_fd, which is closed below.
  door.line.reset();
  if (caller_fd >= 0) close(caller_fd);
  if (door_fd >= 0) close(door_fd);
}

std::string TestDoor::ReadCaller() {
  // What the door has written by now, also what its line still keeps back for the wait
  // that would send it.
  if (door.line) door.line->Flush();
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(caller_fd, buf, sizeof buf);
    // Ends both when nothing is waiting (-1) and when the door's end is closed (0).
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void TestDoor::Type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(caller_fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      pollfd p{caller_fd, POLLOUT, 0};
      poll(&p, 1, 1000);
    }
  }
}

void TestDoor::HangUp() {
  if (caller_fd >= 0) close(caller_fd);
  // Cleared so that the destructor does not close the same number twice.
  caller_fd = -1;
}

}  // namespace testing_support
