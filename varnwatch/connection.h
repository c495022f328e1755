#pragma once
// varnwatch's end of a node's watch socket: connecting (to a trusted door only, see
// trusted_door.h), reading the door's frames as they come, and sending the watcher's
// without ever waiting on the door: what the socket does not take at once is kept and
// written when the socket is writable again, in the same wait as the terminal's keys and
// the signals.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/watch/watch_protocol.h"
#include "varnwatch/trusted_door.h"

namespace varnwatch {

class Connection {
 public:
  // Connects to node `node` in the current directory's watch folder. Null with the
  // reason in `why` when there is no door there, or none to trust.
  static std::optional<Connection> Open(int node, const Asked& asked, std::string& why);
  // The same in a folder already opened (the node list); `no_door` when nobody answers.
  static std::optional<Connection> Open(const WatchFolder& folder, int node, std::string& why,
                                        bool& no_door);
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  ~Connection();

  int fd() const { return fd_; }
  // The next frame, waiting up to `timeout_ms`; nullopt at the end of the connection, on
  // a malformed stream or when the time is up (`why` says which).
  std::optional<platform::watch::Frame> Receive(int timeout_ms, std::string& why);
  // Reads what has arrived without waiting, up to a bound (so that a door that never
  // stops sending cannot keep the watcher from its keys and signals). False at the end
  // of the connection or on a malformed stream (`why` says which).
  bool ReadAvailable(std::string& why);
  // The next whole frame read so far.
  std::optional<platform::watch::Frame> Next() { return reader_.Next(); }

  // Keeps a frame to send and sends what the socket takes now.
  void Queue(const std::string& frame);
  // Sends what the socket takes of what is kept; false when the door is gone.
  bool Flush();
  bool HasQueued() const { return !out_.empty(); }
  // More is kept than a door that reads would leave: nothing more is read from it
  // (its screens would only be acknowledged into the heap) until it takes some.
  bool Backlogged() const;

 private:
  explicit Connection(int fd) : fd_(fd) {}
  int fd_;
  platform::watch::FrameReader reader_{platform::watch::kMaxDoorPayload};
  std::string out_;
  bool gone_ = false;
};

// The hello a door sends first; nullopt with the reason (its refusal, or why there was
// none within a second).
std::optional<platform::watch::Hello> ReadHello(Connection& connection, std::string& why);

}  // namespace varnwatch
