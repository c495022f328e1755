#pragma once
// The door's side of the watch: the listening socket .varnwatch/node<N>.sock in the
// door's directory and the watchers attached to it. A front end of the local console:
// it shows what the console presents and puts the watchers' keys into the console's
// keyboard queue. It never waits for a watcher: every send is non-blocking, at most one
// screen update is in flight per watcher, updates are coalesced (at most one every
// kUpdateGapMs), and a watcher that has not acknowledged what it was sent for
// kStallLimitMs is dropped. With nobody attached it costs one idle descriptor in the
// door's waits.
//
// Its own timing runs on the machine's monotonic clock (a timer descriptor joins the
// waits while an update or a stall check is due), not on the door's clock, which a test
// may hold still.
#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/front_end.h"
#include "platform/console/screen.h"
#include "platform/watch/watch_protocol.h"

namespace platform {

inline constexpr int64_t kUpdateGapMs = 33;     // about 30 updates a second at most
inline constexpr int64_t kStallLimitMs = 1000;  // a watcher this far behind is dropped
inline constexpr size_t kMaxWatchers = 8;

// The folder and the socket of a node, relative to the door's directory.
inline constexpr const char* kWatchFolder = ".varnwatch";
std::string WatchSocketName(int node);  // "node<N>.sock"

// Who may watch a door: its own user and root.
bool WatcherAllowed(uid_t peer, uid_t door_euid);
// The peer's user of a connected Unix-domain socket; -1 when it cannot be told.
int64_t PeerUid(int fd);

class WatchServer : public ConsoleFrontEnd {
 public:
  // What a watcher's hello tells about the node, asked at every connection.
  using NodeInfo = std::function<watch::Hello()>;
  // Each key a watcher sends goes to the sink with the watcher's id (1, 2, ...).

  // Listens on .varnwatch/node<node>.sock below the current directory: the folder made
  // 0700 when missing, the socket 0600. The socket listens under a name of its own
  // first and then takes the node's name, which therefore names only sockets that
  // answer. A socket left by a killed door (nobody answers on it) is replaced; one with
  // a live door behind it is left alone. Null when there is no socket to be had, with
  // the reason in `why`. `before_listening` (for tests) runs between bind and listen.
  static std::unique_ptr<WatchServer> Open(int node, std::string* why = nullptr,
                                           const std::function<void()>& before_listening = {});
  // Says goodbye to every watcher and removes the socket.
  ~WatchServer() override;
  WatchServer(const WatchServer&) = delete;
  WatchServer& operator=(const WatchServer&) = delete;

  void SetNodeInfo(NodeInfo info) { node_info_ = std::move(info); }
  void SetKeySink(KeySink sink) override { key_sink_ = std::move(sink); }

  // The descriptors a wait watches for the watchers: the listening socket, each
  // connection, and the timer while something is due.
  void AddWaitFds(std::vector<pollfd>& fds) const override;
  // After a wait: takes new watchers, reads what they sent, sends what is due. `screen`
  // is the console's screen. True when one of `fds` that is not the watchers' is ready.
  bool Serve(std::span<const pollfd> fds, const Screen& screen) override;
  // The screen was presented: watchers get what changed, now or when the gap is over.
  void Present(const Screen& screen) override;

  // The sysop's shell, run in the terminal of watcher `id`. False when that watcher is
  // gone. ShellRunning is true until it says the shell ended, detaches or is dropped.
  bool StartShell(int id);
  bool ShellRunning(int id) const;

  size_t WatcherCount() const;
  const std::string& path() const { return path_; }

  // For tests: a connection as if it had been accepted now.
  void AdoptConnection(int fd);

 private:
  struct Watcher;
  WatchServer(int listen_fd, int dir_fd, std::string name, std::string path, dev_t dev, ino_t ino);
  void Accept();
  void Read(Watcher& w, const Screen& screen);
  bool Handle(Watcher& w, const watch::Frame& frame, const Screen& screen);
  void SendUpdate(Watcher& w, const watch::ScreenState& now, int64_t now_ms);
  void Queue(Watcher& w, std::string_view bytes);
  void Flush(Watcher& w);
  void Drop(Watcher& w, std::string_view why);
  void CheckStalls(int64_t now_ms);
  void Rearm(int64_t now_ms);
  void RemoveClosed();
  void BringUpToDate(const Screen& screen);

  int listen_fd_;
  int dir_fd_;
  int timer_fd_ = -1;
  int64_t armed_for_ = -1;
  std::string name_;
  std::string path_;
  dev_t dev_;
  ino_t ino_;
  int next_id_ = 1;
  std::vector<std::unique_ptr<Watcher>> watchers_;
  NodeInfo node_info_;
  KeySink key_sink_;
  uint64_t presented_generation_ = 0;
  bool have_presented_ = false;
};

}  // namespace platform
