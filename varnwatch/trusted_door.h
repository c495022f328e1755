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

// How the sysop asked, for what a refusal tells them to do instead.
struct Asked {
  bool directory_named = false;  // the door's directory was given with -d
  std::string again;             // the same command, to be run as the door's user
};

// The hint of a watch folder or socket closed to this user: whose door it is and the
// command to watch it as that user ("watch it as bbs or as root: runuser -u bbs -- ...").
std::string WatchAsTheOwner(uid_t owner, const Asked& asked);
// The hint of a directory without a door's watch folder: where varnwatch looks, and -d;
// empty when the sysop named the directory.
std::string WhereVarnwatchLooks(const Asked& asked);

class WatchFolder {
 public:
  // The current directory's watch folder when it is one to trust. Otherwise nullopt
  // with the reason in `why`, and `missing` set when there is no folder at all.
  static std::optional<WatchFolder> Open(const Asked& asked, std::string& why, bool& missing);
  WatchFolder(WatchFolder&& other) noexcept;
  WatchFolder& operator=(WatchFolder&&) = delete;
  ~WatchFolder();

  // Connects to the socket `name` in the folder once the socket and the door behind it
  // are found trusted: the connected descriptor, or -1 with the reason in `why`.
  // `no_door` is set when nobody answers there (a killed door's socket, none at all).
  int Connect(const std::string& name, std::string& why, bool& no_door) const;

 private:
  WatchFolder(int fd, int home_fd, std::vector<uid_t> trusted, Asked asked)
      : fd_(fd), home_fd_(home_fd), trusted_(std::move(trusted)), asked_(std::move(asked)) {}
  bool Trusted(uid_t uid) const;
  // The trusted users, for a message ("root or bbs (uid 1000), the owner of ...").
  std::string Whom() const;
  std::string SocketProblem(const std::string& name) const;
  int fd_;
  int home_fd_;                 // the door's directory, to come back to after connecting
  std::vector<uid_t> trusted_;  // the watcher's own user first
  Asked asked_;
};

}  // namespace varnwatch
