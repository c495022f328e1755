#include "support/fake_door.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/watch/watch_protocol.h"
#include "support/door_process.h"
#include "support/watcher_process.h"

namespace testing_support {

namespace {

namespace watch = platform::watch;

// The update frames a flooded watcher has taken before its stall counts.
constexpr long kStalledAfter = 2000;

void WriteAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

bool BecomeUser(uid_t uid) {
  return uid == static_cast<uid_t>(-1) ||
         (setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0);
}

// The folder of `path` (made 0700 when missing) and a socket bound there, 0600.
int Bind(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) mkdir(path.substr(0, slash).c_str(), 0700);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  umask(0177);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  return fd;
}

// The fake door itself, in the child: never returns.
[[noreturn]] void Serve(const FakeDoorOptions& options, int control, int report) {
  if (chdir(options.directory.c_str()) != 0) _exit(2);
  int listener = -1;
  if (options.files_by_test) {
    listener = Bind(options.socket_path);
    if (!BecomeUser(options.uid)) _exit(3);
  } else {
    if (!BecomeUser(options.uid)) _exit(3);
    listener = Bind(options.socket_path);
  }
  if (listener < 0 || listen(listener, 8) != 0) _exit(4);
  WriteAll(report, "L");

  struct Watcher {
    int fd;
    bool open = true;
    bool stalled = false;
    std::string out = {};  // the rest of a frame the socket did not take whole
    long frames = 0;       // update frames sent
    bool more = false;     // the socket took every frame of the last round
  };
  std::vector<Watcher> watchers;
  size_t bytes = 0;
  watch::ScreenState shown;
  const auto take = [&](Watcher& w) {  // what a watcher sent, without waiting
    char buf[4096];
    for (;;) {
      const ssize_t n = recv(w.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        bytes += static_cast<size_t>(n);
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) w.open = false;
      if (n == 0 || errno != EINTR) return;
    }
  };
  const auto accept_all = [&] {
    for (;;) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      for (const std::string& frame : options.frames) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 1000);
        [[maybe_unused]] const ssize_t n = send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
      }
      watchers.push_back({fd});
    }
  };
  fcntl(listener, F_SETFL, O_NONBLOCK);
  for (;;) {
    std::vector<pollfd> fds = {{listener, POLLIN, 0}, {control, POLLIN, 0}};
    // A watcher that has gone is no longer waited on (-1: poll passes it over).
    for (const Watcher& w : watchers)
      fds.push_back({w.open ? w.fd : -1, static_cast<short>(options.flood ? POLLOUT : POLLIN), 0});
    // A watcher whose socket took all of the last round is sent more without waiting
    // for POLLOUT, which comes only once it has read much of what it holds: a stall
    // shows as a send refused, never as a wait for ever.
    const bool more = std::any_of(watchers.begin(), watchers.end(),
                                  [](const Watcher& w) { return w.open && w.more; });
    poll(fds.data(), fds.size(), more ? 0 : -1);
    if (fds[1].revents != 0) break;
    const size_t polled = watchers.size();  // a watcher accepted now is served next time
    if (fds[0].revents != 0) accept_all();
    for (size_t i = 0; i < polled; ++i) {
      Watcher& w = watchers[i];
      const short revents = fds[i + 2].revents;
      if ((revents == 0 && !w.more) || !w.open) continue;
      if (!options.flood) {
        take(w);
        continue;
      }
      // One cell changes back and forth: an update frame after another, as many as the
      // socket takes (a few hundred at a time, so that the report is asked for in time).
      w.more = true;
      for (int round = 0; round < 500 && w.open; ++round) {
        if (w.out.empty()) {
          watch::ScreenState next = shown;
          next.cells[0].ch = next.cells[0].ch == 'A' ? 'B' : 'A';
          w.out = watch::EncodeUpdate(shown, next);
          shown = next;
          ++w.frames;
        }
        const ssize_t n = send(w.fd, w.out.data(), w.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
          w.out.erase(0, static_cast<size_t>(n));
          continue;
        }
        if (n < 0 && errno == EAGAIN) {
          // The watcher's side is full. Once it has taken thousands of changes, a watcher
          // that acknowledges each has long had its own side full of unread
          // acknowledgements: its stall counts.
          if (!w.stalled && w.frames >= kStalledAfter) WriteAll(report, "S");
          w.stalled = w.stalled || w.frames >= kStalledAfter;
          w.more = false;
          break;
        }
        w.open = false;
      }
    }
  }
  // The report: every connection made by now, and all that its watcher sent.
  accept_all();
  for (Watcher& w : watchers) take(w);
  WriteAll(report, "R" + std::to_string(watchers.size()) + " " + std::to_string(bytes) + "\n");
  _exit(0);
}

// The next byte the fake door reports, or 0 when none came within `timeout_ms`.
char ReadReport(int fd, int timeout_ms, std::string* line = nullptr) {
  const int64_t deadline = MonotonicNowMs() + timeout_ms;
  for (;;) {
    const int64_t left = std::max<int64_t>(0, deadline - MonotonicNowMs());
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return 0;
    char c = 0;
    if (read(fd, &c, 1) != 1) return 0;
    if (c != 'R' || line == nullptr) return c;
    for (char d = 0; read(fd, &d, 1) == 1 && d != '\n';) *line += d;
    return c;
  }
}

}  // namespace

FakeDoor::FakeDoor(const FakeDoorOptions& options) {
  int control[2], report[2];
  if (pipe2(control, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    close(control[1]);
    close(report[0]);
    Serve(options, control[0], report[1]);
  }
  close(control[0]);
  close(report[1]);
  control_ = control[1];
  report_ = report[0];
  if (ReadReport(report_, 10000) != 'L') throw std::runtime_error("the fake door did not listen");
}

FakeDoor::~FakeDoor() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (control_ >= 0) close(control_);
  if (report_ >= 0) close(report_);
}

bool FakeDoor::WaitUntilStalled(WatcherProcess& watcher, int timeout_ms) {
  const int64_t deadline = MonotonicNowMs() + timeout_ms;
  for (;;) {
    const int64_t left = deadline - MonotonicNowMs();
    pollfd fds[2] = {{report_, POLLIN, 0}, {watcher.terminal_fd(), POLLIN, 0}};
    if (left <= 0 || poll(fds, 2, static_cast<int>(left)) <= 0) return false;
    if (fds[0].revents != 0) return ReadReport(report_, 0) == 'S';
    if (!watcher.Drain()) return false;
  }
}

FakeDoor::Report FakeDoor::Finish() {
  Report result;
  WriteAll(control_, "R");
  std::string line;
  for (char c = 0; (c = ReadReport(report_, 10000, &line)) != 0 && c != 'R';) {
  }
  if (!line.empty()) {
    result.connections = std::stoi(line);
    result.bytes = std::stoul(line.substr(line.find(' ') + 1));
  }
  ReapChild(pid_, 10000);
  return result;
}

}  // namespace testing_support
