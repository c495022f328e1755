/*
 * Opens the watch folder of the current directory and connects to sockets in it, refusing whatever
 * does not belong to a trusted user. Open judges the folder and keeps a descriptor of it, one of
 * the door's directory and the list of trusted users; Connect then judges the socket through that
 * folder descriptor, connects, and judges the process that answers. Failures come back as text in
 * `why`, with a flag for the case where there is simply no door. Connect changes the working
 * directory of the whole process for a moment, so no other thread may use relative paths
 * meanwhile.
 */
#include "varnwatch/trusted_door.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/os/owners.h"
#include "platform/watch/watch_server.h"

namespace varnwatch {

namespace {

// A reason not to trust what was found; the watcher has sent it nothing.
std::string Distrust(const std::string& text) {
  return text + "; varnwatch sent nothing";
}

// The user's bare name, for a command line ("bbs"); nullopt for a user without one.
std::optional<std::string> LoginName(uid_t uid) {
  // getpwuid's result may be overwritten by the next call, so the name is copied out at once.
  const passwd* user = getpwuid(uid);
  if (user == nullptr) return std::nullopt;
  return std::string(user->pw_name);
}

}  // namespace

// Builds a clause to put after a refusal. For owner bbs and the command "varnwatch 3" it ends in
// "runuser -u bbs -- varnwatch 3"; root, or a user number without a name, gets no such command.
std::string WatchAsTheOwner(uid_t owner, const Asked& asked) {
  const std::string whose = "it is the door of " + platform::UserAndNumber(owner);
  const auto login = LoginName(owner);
  if (owner == 0) return whose + ": watch it as root";
  if (!login) return whose + ": watch it as that user or as root";
  return whose + ": watch it as " + *login + " or as root (as root: runuser -u " + *login + " -- " +
         asked.again + ")";
}

// Callers test for the empty result before they add a separator.
std::string WhereVarnwatchLooks(const Asked& asked) {
  if (asked.directory_named) return "";
  return "varnwatch looks in the directory it runs in: run it in the door's directory, or name "
         "that with -d DIRECTORY";
}

std::optional<WatchFolder> WatchFolder::Open(const Asked& asked, std::string& why, bool& missing) {
  missing = false;
  const std::string folder = platform::kWatchFolder;
  struct stat home {};
  if (stat(".", &home) != 0) {
    why = std::string("cannot look at this directory: ") + std::strerror(errno);
    return std::nullopt;
  }
  // The order matters, since Whom reads the second entry: user 1000 gets {1000, 0}, and root gets
  // {0, owner of this directory}. There are two entries in either case, even if both are 0.
  std::vector<uid_t> trusted = {geteuid()};
  if (geteuid() == 0) {
    trusted.push_back(home.st_uid);  // the BBS's user, whose door directory this is
  } else {
    trusted.push_back(0);
  }
  struct stat st {};
  // lstat sees a symbolic link itself, not what it points to. Only ENOENT counts as missing; any
  // other failure is an error for the caller.
  if (lstat(folder.c_str(), &st) != 0) {
    missing = errno == ENOENT;
    const std::string where = WhereVarnwatchLooks(asked);
    why = missing ? "no door is running there (no " + folder + " in this directory" +
                        (where.empty() ? "" : "; " + where) + ")"
                  : "cannot look at " + folder + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (S_ISLNK(st.st_mode)) {
    why = Distrust(folder + " is a symbolic link, not a door's own folder");
    return std::nullopt;
  }
  // O_NOFOLLOW makes the open fail if a link has taken the folder's place since the lstat.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Saved because building the message may change errno.
    const int error = errno;
    why = error == ENOTDIR ? Distrust(folder + " is not a folder")
                           : "cannot open " + folder + ": " + std::strerror(error);
    // A door's folder is its user's alone (0700): another user is told whose door it is.
    if (error == EACCES) why += "; " + WatchAsTheOwner(st.st_uid, asked);
    return std::nullopt;
  }
  const int home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Takes over both descriptors before the remaining checks, so each return below closes them,
  // also when home_fd is -1.
  WatchFolder opened(fd, home_fd, std::move(trusted), asked);
  // What was opened is what is judged (the name may have changed hands since lstat).
  if (home_fd < 0 || fstat(fd, &st) != 0) {
    why = "cannot look at " + folder + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!opened.Trusted(st.st_uid)) {
    why = Distrust(folder + " belongs to " + platform::UserAndNumber(st.st_uid) + ", not to " +
                   opened.Whom() + ": not a door to trust");
    return std::nullopt;
  }
  // 022 is the write bits of group and others: mode 0755 passes, 0775 leaves 020 and is refused.
  if ((st.st_mode & 022) != 0) {
    why = Distrust(folder + " can be written by other users (mode " +
                   platform::ModeText(st.st_mode) + "): its sockets could be anyone's");
    return std::nullopt;
  }
  return opened;
}

// The source's descriptors become -1, so its destructor does not close the ones now owned here.
// Open depends on this when it returns its local object.
WatchFolder::WatchFolder(WatchFolder&& other) noexcept
    : fd_(other.fd_),
      home_fd_(other.home_fd_),
      trusted_(std::move(other.trusted_)),
      asked_(std::move(other.asked_)) {
  other.fd_ = -1;
  other.home_fd_ = -1;
}

WatchFolder::~WatchFolder() {
  if (fd_ >= 0) close(fd_);
  if (home_fd_ >= 0) close(home_fd_);
}

bool WatchFolder::Trusted(uid_t uid) const {
  return std::find(trusted_.begin(), trusted_.end(), uid) != trusted_.end();
}

// Run by root in a directory root owns, both trusted entries are 0 and the text is just "root".
std::string WatchFolder::Whom() const {
  if (geteuid() != 0) return platform::UserAndNumber(geteuid()) + " or root";
  if (trusted_[1] == 0) return "root";
  return "root or " + platform::UserAndNumber(trusted_[1]) + ", the owner of this directory";
}

// Returns an empty string when nothing speaks against the socket. A failed fstatat also gives an
// empty string, as the connect that follows reports the reason itself.
std::string WatchFolder::SocketProblem(const std::string& name) const {
  const std::string path = std::string(platform::kWatchFolder) + "/" + name;
  struct stat st {};
  if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};  // connect says
  if (S_ISLNK(st.st_mode)) return path + " is a symbolic link, not a door's socket";
  if (!S_ISSOCK(st.st_mode)) return path + " is not a socket";
  if (!Trusted(st.st_uid))
    return path + " belongs to " + platform::UserAndNumber(st.st_uid) + ", not to " + Whom() +
           ": not a door to trust";
  if ((st.st_mode & 022) != 0)
    return path + " can be written by other users (mode " + platform::ModeText(st.st_mode) + ")";
  return {};
}

int WatchFolder::Connect(const std::string& name, std::string& why, bool& no_door) const {
  no_door = false;
  const std::string path = std::string(platform::kWatchFolder) + "/" + name;
  if (std::string problem = SocketProblem(name); !problem.empty()) {
    why = Distrust(problem);
    return -1;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equal length is refused too, which leaves room for the terminating zero; the rest of the
  // address is already zeroed.
  if (name.size() >= sizeof address.sun_path) {
    why = "the name " + name + " is too long for a socket";
    return -1;
  }
  std::memcpy(address.sun_path, name.data(), name.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  // Connected from inside the folder that was checked: its name cannot be swapped for
  // another folder meanwhile.
  int result = -1;
  int error = 0;
  if (fchdir(fd_) == 0) {
    // The address holds the bare name, so it resolves in the folder just entered.
    result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    error = errno;
    // Failing to get back counts as a failure even after a good connect: later relative paths
    // would otherwise resolve inside the watch folder.
    if (fchdir(home_fd_) != 0) error = errno, result = -1;
  } else {
    error = errno;
  }
  if (result != 0) {
    close(fd);
    // ENOENT means no socket of that name, ECONNREFUSED a socket file nobody listens on. ListNodes
    // passes over both in silence, while other failures are printed and make its exit code 1.
    no_door = error == ENOENT || error == ECONNREFUSED;
    why = no_door ? "no door is running there (" + path + ": " + std::strerror(error) + ")"
                  : path + ": " + std::strerror(error);
    struct stat st {};
    // Connecting needs write permission on the socket, so EACCES usually means another user's
    // door; its owner is looked up for the hint.
    if (error == EACCES && fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      why += "; " + WatchAsTheOwner(st.st_uid, asked_);
    return -1;
  }
  // The file's owner does not prove who is listening, so the process at the other end is checked
  // as well, before the descriptor is handed out.
  const int64_t peer = platform::PeerUid(fd);
  if (peer < 0) {
    close(fd);
    why = "cannot tell who answers on " + path;
    return -1;
  }
  if (!Trusted(static_cast<uid_t>(peer))) {
    close(fd);
    why = Distrust("the door answering on " + path + " runs as " +
                   platform::UserAndNumber(static_cast<uid_t>(peer)) + ", not as " + Whom() +
                   ": not a door to trust");
    return -1;
  }
  return fd;
}

}  // namespace varnwatch
