// Before the title the door makes sure it can keep what a game leaves behind, and a fault
// that ends the run is told to the caller in one line.
#include <optional>
#include <string>
#include <string_view>

#include "common/score_file.h"
#include "door/display.h"
#include "door/draw.h"
#include "door/exit.h"
#include "door/local_message.h"
#include "game/data_files.h"
#include "platform/files/files.h"
#include "platform/files/replace_check.h"
#include "platform/os/system.h"

namespace game {

namespace {

std::optional<platform::AccessProblem> FirstProblem() {
  using platform::FileUse;
  // The directory first: the temporary file of every rewrite, the lock files and the files
  // made when missing all go there.
  if (auto problem = platform::DirectoryWriteProblem(platform::CurrentDirectory())) return problem;
  const struct {
    std::string_view name;
    FileUse use;
  } files[] = {
      {common::kScoreFileName, FileUse::kReplace},
      {common::kUserFileName, FileUse::kReplaceAndAppend},
      {common::kWinnersFileName, FileUse::kRead},
  };
  for (const auto& file : files) {
    const auto path = platform::FindDataFile(file.name);
    if (path) {
      if (auto problem = platform::FileUseProblem(platform::fs::absolute(*path), file.use))
        return problem;
    }
  }
  for (const std::string_view name : {common::kScoreFileName, common::kUserFileName}) {
    const auto lock = platform::fs::absolute(std::string(name) + ".lock");
    if (auto problem = platform::FileUseProblem(lock, FileUse::kLock)) return problem;
  }
  return std::nullopt;
}

}  // namespace

void TellCallerOfEnd(GameDoor& g, std::string_view text) {
  door::Door& d = g.door;
  if (d.state.exiting) return;  // on the way out already: the caller may be gone
  door::PrintAt(d, text, 12, 0, 0, 0, 12, 1, 1, 1, 0, 0);
}

void CheckDataFilesUsable(GameDoor& g) {
  const auto problem = FirstProblem();
  if (!problem) return;
  door::Door& d = g.door;
  TellCallerOfEnd(g, "Varnok cannot be played right now. The sysop has been told why.");
  // The sysop sees why on the local screen before the error trap's banner.
  door::LocalClear(d);
  door::LocalText(d, 10, 5, 0x0C, "Varnok cannot keep its data files:");
  door::LocalText(d, 12, 5, 0x0F, problem->text);
  door::WaitSecondsOrKey(d, 3);
  door::ErrorTrap(d, data_line::kDataFileCheck, problem->error, problem->text);
}

}  // namespace game
