#pragma once
// varnwatch's end of a node's watch socket: connecting, reading the door's frames as
// they come, sending the watcher's.
#include <optional>
#include <string>

#include "platform/watch/watch_protocol.h"

namespace varnwatch {

class Connection {
 public:
  // Connects to .varnwatch/node<node>.sock in the current directory. Null with the
  // reason in `why` when no door answers there.
  static std::optional<Connection> Open(int node, std::string& why);
  // Connects to a socket file (the node list).
  static std::optional<Connection> OpenPath(const std::string& path, std::string& why);
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  ~Connection();

  int fd() const { return fd_; }
  // The next frame, waiting up to `timeout_ms`; nullopt at the end of the connection, on
  // a malformed stream or when the time is up (`why` says which).
  std::optional<platform::watch::Frame> Receive(int timeout_ms, std::string& why);
  // Reads what has arrived without waiting. False at the end of the connection or on a
  // malformed stream (`why` says which).
  bool ReadAvailable(std::string& why);
  // The next whole frame read so far.
  std::optional<platform::watch::Frame> Next() { return reader_.Next(); }
  // Sends a frame; false when the door is gone.
  bool Send(const std::string& frame);

 private:
  explicit Connection(int fd) : fd_(fd) {}
  int fd_;
  platform::watch::FrameReader reader_{platform::watch::kMaxDoorPayload};
};

// The hello a door sends first; nullopt with the reason (its refusal, or why there was
// none within a second).
std::optional<platform::watch::Hello> ReadHello(Connection& connection, std::string& why);

}  // namespace varnwatch
