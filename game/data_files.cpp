#include "game/data_file_access.h"

#include <poll.h>

#include "common/date_time.h"
#include "door/input.h"
#include "platform/files/files.h"
#include "platform/os/signals.h"

namespace game::data_files {

std::string Today(GameDoor& g) {
  return common::DateText(g.door.clock.Now());
}

std::optional<std::string> ReadIfExists(std::string_view name) {
  const auto path = platform::FindDataFile(name);
  if (!path) return std::nullopt;
  try {
    return platform::ReadWholeFile(*path);
  } catch (const common::BasicError& e) {
    // Removed between the search and the read (varnkill closing the month).
    if (e.number() == common::error::kFileNotFound) return std::nullopt;
    throw;
  }
}

platform::LockWait LockWaitFor(GameDoor& g) {
  door::Door& d = g.door;
  platform::LockWait wait;
  wait.clock = &d.clock;
  const bool leaving = d.state.exiting;
  wait.deadline_ms = d.clock.MonotonicMs() + (leaving ? kExitLockTimeoutMs : kLockTimeoutMs);
  if (leaving) return wait;
  // A lock may take a while: what the caller has been sent goes out before the wait.
  door::PresentOutput(d);
  if (platform::HangupFd() >= 0) wait.watch.push_back({platform::HangupFd(), POLLIN, 0});
  const bool remote = d.caller.local_mode == 0 && d.line && d.line->IsOpen();
  // Only the line's hang-up: typed keys wait in the line for later.
  if (remote && d.line->InputFd() >= 0) wait.watch.push_back({d.line->InputFd(), POLLRDHUP, 0});
  wait.stop = [&d, remote] {
    if (platform::HangupReceived()) return true;
    if (!remote) return false;
    // Asked without the carrier-loss notification, which would end the door from inside
    // the wait; the step's caller ends it once the wait is given up.
    const bool notify = d.line->CarrierNotificationEnabled();
    d.line->EnableCarrierNotification(false);
    const bool lost = d.line->CarrierLost();
    d.line->EnableCarrierNotification(notify);
    return lost;
  };
  return wait;
}

std::vector<ScoreTableEntry> ToTable(const std::vector<common::ScoreEntry>& entries) {
  std::vector<ScoreTableEntry> table;
  table.reserve(entries.size());
  for (const auto& e : entries)
    table.push_back({e.date, e.name, e.score, common::ScoreText(e.score)});
  return table;
}

}  // namespace game::data_files
