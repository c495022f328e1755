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
#include "game/game_state.h"

namespace game::data_files {

// Today's date as MM-DD-YYYY from the door's clock.
std::string Today(GameDoor& g);

// The bytes of a data file in the current directory (any case); nullopt when it is
// missing. Other failures throw common::BasicError.
std::optional<std::string> ReadIfExists(std::string_view name);

// The score table for a list of file entries, each with its score text.
std::vector<ScoreTableEntry> ToTable(const std::vector<common::ScoreEntry>& entries);

// Runs a file step; a BasicError it throws goes to the error trap with `line`. The step
// keeps its locks inside, so they are released before the trap runs.
template <class Step>
auto OrTrap(GameDoor& g, int line, Step&& step) -> decltype(step()) {
  int error = 0;
  try {
    return step();
  } catch (const common::BasicError& e) {
    error = e.number();
  }
  door::ErrorTrap(g.door, line, error);
}

// The bulletin written at bulletin_path from the ranked table; throws BasicError.
void WriteBulletinFile(GameDoor& g);

}  // namespace game::data_files
