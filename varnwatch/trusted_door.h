#pragma once
// Which doors varnwatch talks to. A door directory may be open to other users (mode 1777
// or 0777 on shared BBS trees), and any of them can make a .varnwatch folder there and
// answer on a socket in it; a watcher that trusted it would send that user every key the
// sysop types. So before anything is sent, the folder, the socket and the process behind
// it must all be a trusted user's:
//
//   - the trusted users are the watcher's own user and root, and, when the watcher is
//     root, also the owner of the door's directory (the BBS's user, who owns the door
//     directory it runs its doors in): root's varnwatch watches a door run by the BBS's
//     user, `sudo -u bbs varnwatch` does too, another user's door is neither;
//   - .varnwatch and the node's socket are owned by a trusted user, are no symbolic
//     links, and cannot be written by group or others (nobody else can have put or
//     replaced a socket there);
//   - the process listening on the socket (SO_PEERCRED) runs as a trusted user.
//
// The socket is reached through the folder that was checked, not its path again.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace varnwatch {

class WatchFolder {
 public:
  // The current directory's watch folder when it is one to trust. Otherwise nullopt
  // with the reason in `why`, and `missing` set when there is no folder at all.
  static std::optional<WatchFolder> Open(std::string& why, bool& missing);
  WatchFolder(WatchFolder&& other) noexcept;
  WatchFolder& operator=(WatchFolder&&) = delete;
  ~WatchFolder();

  // Connects to the socket `name` in the folder once the socket and the door behind it
  // are found trusted: the connected descriptor, or -1 with the reason in `why`.
  // `no_door` is set when nobody answers there (a killed door's socket, none at all).
  int Connect(const std::string& name, std::string& why, bool& no_door) const;

 private:
  WatchFolder(int fd, int home_fd, std::vector<uid_t> trusted)
      : fd_(fd), home_fd_(home_fd), trusted_(std::move(trusted)) {}
  bool Trusted(uid_t uid) const;
  // The trusted users, for a message ("root or bbs (uid 1000), the owner of ...").
  std::string Whom() const;
  std::string SocketProblem(const std::string& name) const;
  int fd_;
  int home_fd_;                 // the door's directory, to come back to after connecting
  std::vector<uid_t> trusted_;  // the watcher's own user first
};

}  // namespace varnwatch
