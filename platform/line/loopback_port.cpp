#include "platform/line/loopback_port.h"
#include "platform/os/owners.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// An IPv4 address and port as /proc/net/tcp writes them: the address's four bytes as the
// machine reads them into one number, the port as a number ("0100007F:1F90" on x86).
std::string TableForm(const sockaddr_in& a) {
  return Hex(a.sin_addr.s_addr, 8) + ":" + Hex(ntohs(a.sin_port), 4);
}

// The same address as /proc/net/tcp6 writes it for an IPv6 socket that takes IPv4
// connections too (::ffff:127.0.0.1): four such numbers.
std::string MappedTableForm(const sockaddr_in& a) {
  return Hex(0, 8) + Hex(0, 8) + Hex(htonl(0xffff), 8) + Hex(a.sin_addr.s_addr, 8) + ":" +
         Hex(ntohs(a.sin_port), 4);
}

std::optional<std::string> ReadTable(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return text;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::optional<uid_t> SocketTableUid(std::string_view table, std::string_view local,
                                    std::string_view remote) {
  while (!table.empty()) {
    const size_t end = std::min(table.find('\n'), table.size());
    const std::string_view line = table.substr(0, end);
    table.remove_prefix(std::min(end + 1, table.size()));
    // "sl local remote st tx:rx tr:when retrnsmt uid ...": the uid is the eighth word.
    std::string_view words[8];
    size_t count = 0;
    size_t at = 0;
    while (count < 8) {
      at = line.find_first_not_of(" \t", at);
      if (at == std::string_view::npos) break;
      const size_t word_end = std::min(line.find_first_of(" \t", at), line.size());
      words[count++] = line.substr(at, word_end - at);
      at = word_end;
    }
    if (count < 8 || !SameText(words[1], local) || !SameText(words[2], remote)) continue;
    uid_t uid = 0;
    const auto [ptr, error] =
        std::from_chars(words[7].data(), words[7].data() + words[7].size(), uid);
    if (error != std::errc() || ptr != words[7].data() + words[7].size()) return std::nullopt;
    return uid;
  }
  return std::nullopt;
}

std::optional<uid_t> LoopbackPeerUid(int fd) {
  sockaddr_in ours{}, peer{};
  socklen_t length = sizeof ours;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &length) != 0 ||
      ours.sin_family != AF_INET)
    return std::nullopt;
  length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return std::nullopt;
  // The peer's entry: its local address is our remote one and the other way round. While
  // the listener's side of the handshake is still finishing, its entry moves within the
  // table and one reading may miss it: a few readings, no pause between them.
  for (int reading = 0; reading < 3; ++reading) {
    if (const auto table = ReadTable("/proc/net/tcp")) {
      if (const auto uid = SocketTableUid(*table, TableForm(peer), TableForm(ours))) return uid;
    }
    if (const auto table = ReadTable("/proc/net/tcp6")) {
      if (const auto uid = SocketTableUid(*table, MappedTableForm(peer), MappedTableForm(ours)))
        return uid;
    }
  }
  return std::nullopt;
}

std::optional<int> ParsePortNumber(std::string_view text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
    return std::nullopt;
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

int ConnectLoopbackPort(int port, Clock& clock, int64_t wait_ms, std::string& problem) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    problem = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  int error = result == 0 ? 0 : errno;
  if (error == EINPROGRESS || error == EINTR) {
    // The handshake goes on in the kernel; the socket becomes writable when it is done.
    pollfd p{fd, POLLOUT, 0};
    const int64_t deadline = clock.MonotonicMs() + wait_ms;
    if (!clock.Wait(std::span<pollfd>(&p, 1), deadline)) {
      close(fd);
      problem = "no answer within " + std::to_string((wait_ms + 999) / 1000) + " s";
      return -1;
    }
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  }
  if (error != 0) {
    close(fd);
    problem = error == ECONNREFUSED ? "connection refused" : std::strerror(error);
    return -1;
  }
  // A port nobody listens on can meet itself: the kernel may pick that very port for the
  // door's end and join the two.
  sockaddr_in ours{}, peer{};
  socklen_t ours_length = sizeof ours, peer_length = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &ours_length) == 0 &&
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) == 0 &&
      ours.sin_port == peer.sin_port && ours.sin_addr.s_addr == peer.sin_addr.s_addr) {
    close(fd);
    problem = "connection refused";
    return -1;
  }
  // Nothing has been sent yet: the listener must be the door's own user's or root's, not
  // another local user's who took the port first.
  const auto owner = LoopbackPeerUid(fd);
  if (!owner || (*owner != geteuid() && *owner != 0)) {
    close(fd);
    problem = owner ? "listened on by " + UserAndNumber(*owner) + ", not by the door's user (" +
                          UserAndNumber(geteuid()) + ") or root; nothing was sent"
                    : "the system's socket tables do not say who listens there; nothing was sent";
    return -1;
  }
  // The line waits in poll itself, as on an inherited connection; keys go out at once.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace platform
