/*
 * Carries watch frames over a non-blocking socket in both directions. Incoming bytes go through
 * ReadAvailable into the frame reader, from which Receive takes whole frames; outgoing frames are
 * appended to one string that Flush empties from the front, which keeps their order. ReadHello
 * consumes the first frame, so it has to run before other frames are taken.
 */
#include "varnwatch/connection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/watch/watch_server.h"
#include "varnwatch/door_text.h"

namespace varnwatch {

namespace {

using platform::watch::Type;

// What one ReadAvailable takes at most, and how much unsent is a door that is not reading.
constexpr size_t kReadBudget = 256 * 1024;
constexpr size_t kMaxQueued = 64 * 1024;

// Monotonic, so a change of the wall clock neither stretches nor cuts a deadline.
int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace

std::optional<Connection> Connection::Open(int node, const Asked& asked, std::string& why) {
  bool missing = false;
  const auto folder = WatchFolder::Open(asked, why, missing);
  if (!folder) return std::nullopt;
  bool no_door = false;
  return Open(*folder, node, why, no_door);
}

std::optional<Connection> Connection::Open(const WatchFolder& folder, int node, std::string& why,
                                           bool& no_door) {
  const int fd = folder.Connect(platform::WatchSocketName(node), why, no_door);
  if (fd < 0) return std::nullopt;
  // Never a blocking send: the door may stop reading at any time.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return Connection(fd);
}

Connection::Connection(Connection&& other) noexcept
    : fd_(other.fd_),
      reader_(std::move(other.reader_)),
      out_(std::move(other.out_)),
      gone_(other.gone_) {
  // The moved-from object must not close the descriptor that now belongs to this one.
  other.fd_ = -1;
}

Connection::~Connection() {
  if (fd_ >= 0) close(fd_);
}

// The budget is checked before each read, so the last one may pass it by less than a buffer: with
// 262143 bytes taken, one more read can bring 16384.
bool Connection::ReadAvailable(std::string& why) {
  char buf[16384];
  for (size_t taken = 0; taken < kReadBudget;) {
    const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      reader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
      if (reader_.Failed()) {
        why = "the door sent something this varnwatch cannot read";
        return false;
      }
      taken += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An empty socket is the normal end of a pass, not a failure.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    why = "the door closed the connection";
    return false;
  }
  return true;  // more may be waiting: the next wait finds it at once
}

std::optional<platform::watch::Frame> Connection::Receive(int timeout_ms, std::string& why) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    // Frames already read come before the clock, so one is returned even when the timeout is 0.
    if (auto frame = reader_.Next()) return frame;
    // Worked out again on each pass, so a frame arriving in pieces does not restart the wait.
    const int64_t left = deadline - NowMs();
    if (left <= 0) {
      why = "the door did not answer within a second";
      return std::nullopt;
    }
    pollfd p{fd_, POLLIN, 0};
    // After an interrupted poll, revents is still 0 and the loop goes round with the time left.
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      why = std::strerror(errno);
      return std::nullopt;
    }
    if (p.revents != 0 && !ReadAvailable(why)) {
      // The last read may have brought a whole frame along with the close, such as a refusal; it
      // is returned before the end is reported.
      if (auto frame = reader_.Next()) return frame;
      return std::nullopt;
    }
  }
}

void Connection::Queue(const std::string& frame) {
  out_ += frame;
  Flush();
}

bool Connection::Flush() {
  while (!out_.empty() && !gone_) {
    // MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE that would end the
    // program. A partial send is normal: if 300 of 1000 bytes go, 700 stay queued.
    const ssize_t n = send(fd_, out_.data(), out_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // the wait watches POLLOUT
    // Final: later calls send nothing, and the unsent bytes stay in out_.
    gone_ = true;
  }
  return !gone_;
}

bool Connection::Backlogged() const {
  return out_.size() >= kMaxQueued;
}

std::optional<platform::watch::Hello> ReadHello(Connection& connection, std::string& why) {
  const auto frame = connection.Receive(1000, why);
  if (!frame) return std::nullopt;
  if (frame->type == Type::kRefused) {
    // The door's text passes through VisibleText so that its control bytes do not reach the
    // terminal as controls.
    why = VisibleText(platform::watch::DecodeText(frame->payload).value_or("the door refused"));
    return std::nullopt;
  }
  // Another frame type, an undecodable hello and a different version all end in the same message
  // below.
  auto hello =
      frame->type == Type::kHello ? platform::watch::DecodeHello(frame->payload) : std::nullopt;
  if (!hello || hello->version != platform::watch::kVersion) {
    why = "the door speaks another version of the watch protocol";
    return std::nullopt;
  }
  return hello;
}

}  // namespace varnwatch
