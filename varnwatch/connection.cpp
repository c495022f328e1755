#include "varnwatch/connection.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/watch/watch_server.h"

namespace varnwatch {

namespace {

using platform::watch::Type;

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace

std::optional<Connection> Connection::Open(int node, std::string& why) {
  return OpenPath(std::string(platform::kWatchFolder) + "/" + platform::WatchSocketName(node), why);
}

std::optional<Connection> Connection::OpenPath(const std::string& path, std::string& why) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    why = "the path " + path + " is too long for a socket";
    return std::nullopt;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("no socket: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    if (error == ENOENT || error == ECONNREFUSED) {
      why = "no door is running there (" + path + ": " + std::strerror(error) + ")";
    } else {
      why = path + ": " + std::strerror(error);
    }
    return std::nullopt;
  }
  return Connection(fd);
}

Connection::Connection(Connection&& other) noexcept
    : fd_(other.fd_), reader_(std::move(other.reader_)) {
  other.fd_ = -1;
}

Connection::~Connection() {
  if (fd_ >= 0) close(fd_);
}

bool Connection::ReadAvailable(std::string& why) {
  char buf[16384];
  for (;;) {
    const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      reader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
      if (reader_.Failed()) {
        why = "the door sent something this varnwatch cannot read";
        return false;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    why = "the door closed the connection";
    return false;
  }
}

std::optional<platform::watch::Frame> Connection::Receive(int timeout_ms, std::string& why) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    if (auto frame = reader_.Next()) return frame;
    const int64_t left = deadline - NowMs();
    if (left <= 0) {
      why = "the door did not answer within a second";
      return std::nullopt;
    }
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      why = std::strerror(errno);
      return std::nullopt;
    }
    if (p.revents != 0 && !ReadAvailable(why)) {
      if (auto frame = reader_.Next()) return frame;
      return std::nullopt;
    }
  }
}

bool Connection::Send(const std::string& frame) {
  size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::optional<platform::watch::Hello> ReadHello(Connection& connection, std::string& why) {
  const auto frame = connection.Receive(1000, why);
  if (!frame) return std::nullopt;
  if (frame->type == Type::kRefused) {
    why = platform::watch::DecodeText(frame->payload).value_or("the door refused");
    return std::nullopt;
  }
  auto hello =
      frame->type == Type::kHello ? platform::watch::DecodeHello(frame->payload) : std::nullopt;
  if (!hello || hello->version != platform::watch::kVersion) {
    why = "the door speaks another version of the watch protocol";
    return std::nullopt;
  }
  return hello;
}

}  // namespace varnwatch
