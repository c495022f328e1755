#include "platform/watch/watch_server.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

#include "platform/os/system.h"

namespace platform {

namespace {

// A connection that neither attaches nor leaves in this time is closed (a lister reads
// the hello and goes at once).
constexpr int64_t kAttachLimitMs = 5000;
// More than this waiting to be sent means the watcher is gone for good.
constexpr size_t kMaxQueued = 64 * 1024;

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

bool FillAddress(sockaddr_un& address, const std::string& path) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// Binds with the socket file made 0600 from the start (no moment in which others may
// connect).
int BindSocket(int fd, const sockaddr_un& address) {
  const mode_t old_mask = umask(0177);
  const int result = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int saved = errno;
  umask(old_mask);
  errno = saved;
  return result;
}

// True when a door answers on the socket at `address`: connect succeeds, or its queue is
// full. False when nobody listens there (a killed door's socket).
bool SomeoneListens(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return true;  // cannot tell: leave it alone
  const int result = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int saved = errno;
  close(probe);
  if (result == 0) return true;
  return !(saved == ECONNREFUSED || saved == ENOENT);
}

void Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

// Gives the listening socket `own_name` the node's name `name` too (both in the folder
// `dir_fd`). A link never replaces a name that exists, so two doors of one node starting
// together cannot take each other's. A socket already at the name is left alone when it
// answers, and replaced when it does not (a killed door's); the replacement is made
// under the node's lock, so that of two doors finding the same dead socket, the second
// sees the first one's live socket instead of removing it. False with the reason.
bool TakeName(int dir_fd, const std::string& own_name, const std::string& name, std::string* why) {
  if (linkat(dir_fd, own_name.c_str(), dir_fd, name.c_str(), 0) == 0) return true;
  const std::string relative = std::string(kWatchFolder) + "/" + name;
  if (errno != EEXIST) {
    Fail(why, "cannot name the socket " + relative + ": " + std::strerror(errno));
    return false;
  }
  const std::string lock_name = name.substr(0, name.size() - 5) + ".lock";  // "node<N>.lock"
  const int lock =
      openat(dir_fd, lock_name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
    Fail(why, relative + " is being taken by another door of the same node");
    if (lock >= 0) close(lock);
    return false;
  }
  sockaddr_un address{};
  FillAddress(address, relative);
  bool taken = false;
  if (SomeoneListens(address)) {
    Fail(why, relative + " belongs to a door that is still running");
  } else if ((unlinkat(dir_fd, name.c_str(), 0) == 0 || errno == ENOENT) &&
             linkat(dir_fd, own_name.c_str(), dir_fd, name.c_str(), 0) == 0) {
    taken = true;  // the killed door's socket is replaced
  } else {
    Fail(why, "cannot replace the socket " + relative + ": " + std::strerror(errno));
  }
  close(lock);  // the lock goes with it
  return taken;
}

}  // namespace

struct WatchServer::Watcher {
  int id = 0;
  int fd = -1;
  watch::FrameReader in{watch::kMaxWatcherPayload};
  std::string out;  // bytes the socket has not taken yet
  bool attached = false;
  bool in_shell = false;
  bool closed = false;
  bool awaiting_ack = false;
  bool has_screen = false;
  int64_t connected_ms = 0;
  int64_t sent_ms = 0;
  int64_t next_allowed_ms = 0;
  uint64_t shown_generation = 0;
  watch::ScreenState shown;
};

std::string WatchSocketName(int node) {
  return "node" + std::to_string(node) + ".sock";
}

bool WatcherAllowed(uid_t peer, uid_t door_euid) {
  return peer == door_euid || peer == 0;
}

int64_t PeerUid(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return -1;
  return static_cast<int64_t>(cred.uid);
}

std::unique_ptr<WatchServer> WatchServer::Open(int node, std::string* why,
                                               const std::function<void()>& before_listening) {
  const std::string name = WatchSocketName(std::max(node, 0));
  const bool created = mkdir(kWatchFolder, 0700) == 0;
  if (!created && errno != EEXIST) {
    Fail(why, std::string("cannot make ") + kWatchFolder + ": " + std::strerror(errno));
    return nullptr;
  }
  const int dir_fd = open(kWatchFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat dir {};
  if (dir_fd < 0 || fstat(dir_fd, &dir) != 0 || dir.st_uid != geteuid()) {
    Fail(why, std::string(kWatchFolder) + " is not a folder of the door's own user");
    if (dir_fd >= 0) close(dir_fd);
    return nullptr;
  }
  if (created) fchmod(dir_fd, 0700);  // whatever the umask made of it

  // The socket listens under a name of this door's own before it takes the node's name,
  // so that the node's name only ever names a socket that answers: one there that
  // refuses a connection is a killed door's, never one still starting.
  static std::atomic<unsigned> opened{0};
  const std::string own_name =
      name + "." + std::to_string(getpid()) + "-" + std::to_string(opened++) + ".new";
  unlinkat(dir_fd, own_name.c_str(), 0);  // left by a killed door that had this pid
  const std::string relative = std::string(kWatchFolder) + "/" + name;
  sockaddr_un address{};
  FillAddress(address, std::string(kWatchFolder) + "/" + own_name);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  bool ok = fd >= 0 && BindSocket(fd, address) == 0;
  if (ok && before_listening) before_listening();
  struct stat sock {};
  ok = ok && listen(fd, static_cast<int>(kMaxWatchers)) == 0 &&
       fstatat(dir_fd, own_name.c_str(), &sock, AT_SYMLINK_NOFOLLOW) == 0;
  if (!ok) Fail(why, "cannot listen on " + relative + ": " + std::strerror(errno));
  if (ok) ok = TakeName(dir_fd, own_name, name, why);
  if (fd >= 0 && !ok) {
    // Gone before the socket closes: a socket that never answered is never at the name.
    unlinkat(dir_fd, own_name.c_str(), 0);
    close(fd);
  }
  if (!ok) {
    close(dir_fd);
    return nullptr;
  }
  unlinkat(dir_fd, own_name.c_str(), 0);
  const std::string path = CurrentDirectory() + "/" + relative;
  return std::unique_ptr<WatchServer>(
      new WatchServer(fd, dir_fd, name, path, sock.st_dev, sock.st_ino));
}

WatchServer::WatchServer(int listen_fd, int dir_fd, std::string name, std::string path, dev_t dev,
                         ino_t ino)
    : listen_fd_(listen_fd),
      dir_fd_(dir_fd),
      name_(std::move(name)),
      path_(std::move(path)),
      dev_(dev),
      ino_(ino) {}

WatchServer::~WatchServer() {
  for (auto& w : watchers_) {
    if (w->closed) continue;
    Queue(*w, watch::EncodeText(watch::Type::kBye, "The door has ended."));
    Flush(*w);
  }
  for (auto& w : watchers_) close(w->fd);
  // Only the socket this door made (another door may have taken the name since), and
  // while it still listens: a socket that answers is never replaced by another door, so
  // the name cannot change hands between the look and the removal.
  struct stat now {};
  if (fstatat(dir_fd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == dev_ &&
      now.st_ino == ino_) {
    unlinkat(dir_fd_, name_.c_str(), 0);
  }
  close(listen_fd_);
  if (timer_fd_ >= 0) close(timer_fd_);
  close(dir_fd_);
}

size_t WatchServer::WatcherCount() const {
  return static_cast<size_t>(std::count_if(
      watchers_.begin(), watchers_.end(), [](const auto& w) { return w->attached && !w->closed; }));
}

void WatchServer::AddWaitFds(std::vector<pollfd>& fds) const {
  fds.push_back({listen_fd_, POLLIN, 0});
  for (const auto& w : watchers_) {
    if (w->closed) continue;
    fds.push_back({w->fd, static_cast<short>(POLLIN | (w->out.empty() ? 0 : POLLOUT)), 0});
  }
  if (armed_for_ >= 0) fds.push_back({timer_fd_, POLLIN, 0});
}

bool WatchServer::Serve(std::span<const pollfd> fds, const Screen& screen) {
  bool other = false;
  bool accept = false;
  for (const pollfd& p : fds) {
    if (p.revents == 0) continue;
    if (p.fd == listen_fd_) {
      accept = true;
      continue;
    }
    if (p.fd == timer_fd_) {
      uint64_t expirations = 0;
      [[maybe_unused]] const ssize_t n = read(timer_fd_, &expirations, sizeof expirations);
      armed_for_ = -1;
      continue;
    }
    auto found = std::find_if(watchers_.begin(), watchers_.end(),
                              [&](const auto& w) { return w->fd == p.fd; });
    if (found == watchers_.end()) {
      other = true;
      continue;
    }
    if ((*found)->closed) continue;
    if (p.revents & POLLOUT) Flush(**found);
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) Read(**found, screen);
  }
  const int64_t now = NowMs();
  CheckStalls(now);
  BringUpToDate(screen);
  RemoveClosed();
  if (accept) Accept();
  Rearm(now);
  return other;
}

void WatchServer::Present(const Screen& screen) {
  presented_generation_ = screen.Generation();
  have_presented_ = true;
  if (watchers_.empty()) return;
  BringUpToDate(screen);
  RemoveClosed();
  Rearm(NowMs());
}

bool WatchServer::StartShell(int id) {
  for (auto& w : watchers_) {
    if (w->id != id || w->closed || !w->attached) continue;
    Queue(*w, watch::EncodeEmpty(watch::Type::kRunShell));
    Flush(*w);
    w->in_shell = !w->closed;
    w->awaiting_ack = false;  // nothing is sent while the shell runs, so nothing is late
    return w->in_shell;
  }
  return false;
}

bool WatchServer::ShellRunning(int id) const {
  return std::any_of(watchers_.begin(), watchers_.end(),
                     [id](const auto& w) { return w->id == id && !w->closed && w->in_shell; });
}

void WatchServer::AdoptConnection(int fd) {
  auto w = std::make_unique<Watcher>();
  w->id = next_id_++;
  w->fd = fd;
  w->connected_ms = NowMs();
  watch::Hello hello = node_info_ ? node_info_() : watch::Hello{};
  hello.version = watch::kVersion;
  hello.pid = static_cast<uint32_t>(getpid());
  Queue(*w, watch::EncodeHello(hello));
  Flush(*w);
  watchers_.push_back(std::move(w));
  Rearm(NowMs());
}

void WatchServer::Accept() {
  for (;;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int64_t uid = PeerUid(fd);
    std::string refusal;
    if (uid < 0 || !WatcherAllowed(static_cast<uid_t>(uid), geteuid())) {
      refusal = "This node may only be watched by the door's own user and root; you are neither.";
    } else if (watchers_.size() >= kMaxWatchers) {
      refusal = "This node has as many watchers as it takes (" + std::to_string(kMaxWatchers) +
                "); try again later.";
    }
    if (refusal.empty()) {
      AdoptConnection(fd);
      continue;
    }
    const std::string bytes = watch::EncodeText(watch::Type::kRefused, refusal);
    [[maybe_unused]] const ssize_t n =
        send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    close(fd);
  }
}

void WatchServer::Read(Watcher& w, const Screen& screen) {
  char buf[1024];
  // A few reads per wake-up at most: one busy watcher must not hold the door up.
  for (int round = 0; round < 4 && !w.closed; ++round) {
    const ssize_t n = recv(w.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      w.closed = true;  // the watcher went away
      return;
    }
    w.in.Feed(std::string_view(buf, static_cast<size_t>(n)));
    while (auto frame = w.in.Next()) {
      if (!Handle(w, *frame, screen)) {
        Drop(w, "The door could not read what this watcher sent.");
        return;
      }
      if (w.closed) return;
    }
    if (w.in.Failed()) {
      Drop(w, "The door could not read what this watcher sent.");
      return;
    }
  }
}

bool WatchServer::Handle(Watcher& w, const watch::Frame& frame, const Screen& screen) {
  using watch::Type;
  switch (frame.type) {
    case Type::kAttach: {
      const auto version = watch::DecodeAttach(frame.payload);
      if (w.attached || !version) return false;
      if (*version != watch::kVersion) {
        Queue(w, watch::EncodeText(Type::kRefused, "This door speaks watch protocol version " +
                                                       std::to_string(watch::kVersion) + " only."));
        Flush(w);
        w.closed = true;
        return true;
      }
      w.attached = true;
      SendUpdate(w, watch::StateOf(screen), NowMs());
      w.shown_generation = screen.Generation();
      return true;
    }
    case Type::kKey: {
      const auto key = watch::DecodeKey(frame.payload);
      if (!w.attached || !key) return false;
      if (key_sink_) key_sink_(*key, w.id);
      return true;
    }
    case Type::kAck:
      if (!w.attached || !frame.payload.empty()) return false;
      w.awaiting_ack = false;
      return true;
    case Type::kShellDone:
      if (!w.attached || !frame.payload.empty()) return false;
      if (w.in_shell) {
        w.in_shell = false;
        w.has_screen = false;  // its terminal was the shell's: the whole screen again, now
        w.next_allowed_ms = 0;
      }
      return true;
    case Type::kDetach:
      if (!frame.payload.empty()) return false;
      w.closed = true;
      return true;
    default:
      return false;  // a door's message from a watcher
  }
}

void WatchServer::SendUpdate(Watcher& w, const watch::ScreenState& now, int64_t now_ms) {
  const std::string frame =
      w.has_screen ? watch::EncodeUpdate(w.shown, now) : watch::EncodeScreen(now);
  if (frame.empty()) return;
  Queue(w, frame);
  Flush(w);
  w.shown = now;
  w.has_screen = true;
  w.awaiting_ack = true;
  w.sent_ms = now_ms;
  w.next_allowed_ms = now_ms + kUpdateGapMs;
}

void WatchServer::BringUpToDate(const Screen& screen) {
  const int64_t now = NowMs();
  const uint64_t generation = screen.Generation();
  std::optional<watch::ScreenState> state;  // taken once, for every watcher that is due
  for (auto& w : watchers_) {
    if (!w->attached || w->closed || w->in_shell || w->awaiting_ack) continue;
    if (w->has_screen && w->shown_generation == generation) continue;
    if (now < w->next_allowed_ms) continue;
    if (!state) state = watch::StateOf(screen);
    SendUpdate(*w, *state, now);
    w->shown_generation = generation;
  }
  presented_generation_ = generation;
  have_presented_ = true;
}

void WatchServer::Queue(Watcher& w, std::string_view bytes) {
  if (w.closed) return;
  w.out.append(bytes);
  if (w.out.size() > kMaxQueued) w.closed = true;
}

void WatchServer::Flush(Watcher& w) {
  while (!w.out.empty()) {
    const ssize_t n = send(w.fd, w.out.data(), w.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      w.out.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the wait watches POLLOUT
    w.closed = true;
    w.out.clear();
    return;
  }
}

void WatchServer::Drop(Watcher& w, std::string_view why) {
  Queue(w, watch::EncodeText(watch::Type::kBye, why));
  Flush(w);
  w.closed = true;
}

void WatchServer::CheckStalls(int64_t now_ms) {
  for (auto& w : watchers_) {
    if (w->closed) continue;
    if (w->awaiting_ack && now_ms - w->sent_ms >= kStallLimitMs) {
      Drop(*w, "Dropped: this watcher had not read the node's screen for a second.");
    } else if (!w->attached && now_ms - w->connected_ms >= kAttachLimitMs) {
      w->closed = true;
    }
  }
}

void WatchServer::RemoveClosed() {
  std::erase_if(watchers_, [](const std::unique_ptr<Watcher>& w) {
    if (!w->closed) return false;
    close(w->fd);
    return true;
  });
}

void WatchServer::Rearm(int64_t now_ms) {
  int64_t due = -1;
  const auto consider = [&due](int64_t at) { due = due < 0 ? at : std::min(due, at); };
  for (const auto& w : watchers_) {
    if (w->closed) continue;
    if (!w->attached) {
      consider(w->connected_ms + kAttachLimitMs);
    } else if (w->awaiting_ack) {
      consider(w->sent_ms + kStallLimitMs);
    } else if (!w->in_shell && have_presented_ && w->shown_generation != presented_generation_) {
      consider(std::max(w->next_allowed_ms, now_ms));
    }
  }
  if (due == armed_for_) return;
  if (timer_fd_ < 0) {
    if (due < 0) return;
    timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer_fd_ < 0) return;
  }
  itimerspec when{};
  if (due >= 0) {
    const int64_t at = std::max<int64_t>(due, 1);
    when.it_value.tv_sec = at / 1000;
    when.it_value.tv_nsec = (at % 1000) * 1'000'000;
  }
  timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &when, nullptr);
  armed_for_ = due;
}

}  // namespace platform
