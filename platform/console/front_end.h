#pragma once
// A front end attached to the local console besides its own terminal (the watchers of
// the node's watch socket): it is shown what the console presents, its keys join the
// console's keyboard queue, and its descriptors join the door's waits. The console knows
// its front ends only through this; the program wires them in.
#include <poll.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/console/screen.h"

namespace platform {

class ConsoleFrontEnd {
 public:
  // Receives each key the front end takes, with its source (1, 2, ...: never 0, which is
  // the console's own keyboard).
  using KeySink = std::function<void(std::string key, int source)>;

  virtual ~ConsoleFrontEnd() = default;
  virtual void SetKeySink(KeySink sink) = 0;
  // The screen was presented: show what changed, now or when it is due.
  virtual void Present(const Screen& screen) = 0;
  // The descriptors a wait watches for this front end.
  virtual void AddWaitFds(std::vector<pollfd>& fds) const = 0;
  // After a wait: serve what is ready. True when one of `fds` that is not the front
  // end's own is ready.
  virtual bool Serve(std::span<const pollfd> fds, const Screen& screen) = 0;
};

}  // namespace platform
