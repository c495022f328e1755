#include "platform/line/inherited_line.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/line/stdio_line.h"

namespace platform {

namespace {

// A socket is a caller's connection only when it is a connected stream: a listening
// socket (the door's own watch socket, a BBS's leaked listener), one that never
// connected, or a datagram socket would leave the door waiting on nobody.
std::string SocketProblem(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return "a socket it cannot ask";
  if (type == SOCK_DGRAM) return "a datagram socket, not a connection";
  if (type != SOCK_STREAM) return "a socket that is no stream connection";
  int listening = 0;
  size = sizeof listening;
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening != 0)
    return "a listening socket, not a connection";
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) return {};
  // A connection the caller has already broken off (reset, or timed out) is still the
  // caller's: the door finds the carrier gone at once, as after any hang-up.
  int pending = 0;
  size = sizeof pending;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 &&
      (pending == ECONNRESET || pending == EPIPE || pending == ETIMEDOUT))
    return {};
  return "a socket that is not connected";
}

}  // namespace

std::string InheritedLineProblem(int fd) {
  if (fd < 0) return "not a descriptor";
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return "not open";
  struct stat st {};
  if (fstat(fd, &st) != 0) return "not open";
  if (S_ISREG(st.st_mode)) return "a plain file, not a connection";
  if (S_ISDIR(st.st_mode)) return "a directory, not a connection";
  if (S_ISSOCK(st.st_mode)) {
    if (std::string problem = SocketProblem(fd); !problem.empty()) return problem;
  } else if (!S_ISFIFO(st.st_mode) && !(S_ISCHR(st.st_mode) && isatty(fd))) {
    return "not a connection";
  }
  if ((flags & O_ACCMODE) != O_RDWR) return "not open for both reading and writing";
  return {};
}

std::unique_ptr<CallerLine> MakeInheritedLine(int fd) {
  // A terminal gets the standard-I/O line's raw mode; anything else is read and written
  // as it is. Either way the descriptor stays the host's.
  if (isatty(fd)) return MakeStdioLineOn(fd, fd);
  return MakeFdLine(fd, fd);
}

}  // namespace platform
