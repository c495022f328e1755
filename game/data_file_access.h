#pragma once
// What the game's data-file units share: today's date, reading a data file, and the
// way a failed file step reaches the error trap (after every lock has been released).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/basic_error.h"
#include "common/score_file.h"
#include "door/exit.h"
#include "door/input.h"
#include "game/game_state.h"
#include "platform/files/file_lock.h"

namespace game::data_files {

// Today's date as MM-DD-YYYY from the door's clock.
std::string Today(GameDoor& g);

// The bytes of a data file in the current directory (any case); nullopt when it is
// missing. Other failures throw common::BasicError.
std::optional<std::string> ReadIfExists(std::string_view name);

// The score table for a list of file entries, each with its score text.
std::vector<ScoreTableEntry> ToTable(const std::vector<common::ScoreEntry>& entries);

// How long a node waits for another node, or varnkill, to finish with a data file before
// the error trap (error 70, nothing written); shorter once the door is on its way out (a
// finished game scored after a hang-up), as a BBS kills a door that lingers.
inline constexpr int64_t kLockTimeoutMs = 15000;
inline constexpr int64_t kExitLockTimeoutMs = 3000;

// The lock wait of the game's file steps: up to the deadline, and, while the caller is
// there, ended by a hang-up like every other wait of the door.
platform::LockWait LockWaitFor(GameDoor& g);

// Runs a file step; a BasicError it throws goes to the error trap with `line`, a lock
// wait ended by a hang-up to the carrier-loss exit. The step keeps its locks inside, so
// they are released before the trap or the exit runs.
template <class Step>
auto OrTrap(GameDoor& g, int line, Step&& step) -> decltype(step()) {
  int error = 0;
  std::string what;  // the failure in its own words, the file named
  try {
    return step();
  } catch (const common::BasicError& e) {
    error = e.number();
    what = e.what();
  } catch (const platform::LockWaitStopped&) {
    door::CarrierLost(g.door);
  }
  door::ErrorTrap(g.door, line, error, what);
}

// The bulletin written at bulletin_path from the ranked table; throws BasicError.
void WriteBulletinFile(GameDoor& g);

}  // namespace game::data_files
