// The winners file VARN.WIN: last month's winner, written by varnkill when it closes a
// month; the door creates a placeholder before the first close and reads it at start-up.
#include <string>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/score_file.h"
#include "game/data_file_access.h"
#include "game/data_files.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"

namespace game {

namespace {
constexpr const char* kNoWinner = "No Winner";
}  // namespace

void CreateWinnersFile(GameDoor& g) {
  const std::string today = data_files::Today(g);
  data_files::OrTrap(g, data_line::kWinnersFile, [&] {
    // The score file's lock guards the month's files; varnkill holds it while it closes
    // a month.
    platform::FileLock lock(common::kScoreFileName, data_files::LockWaitFor(g));
    if (platform::FindDataFile(common::kWinnersFileName)) return;
    platform::WriteFileAtomic(platform::DataFilePath(common::kWinnersFileName),
                              common::FormatScoreEntry({today, kNoWinner, 0}));
  });
}

void ReadWinnersFile(GameDoor& g) {
  const auto entries = data_files::OrTrap(g, data_line::kWinnersFile, [] {
    const auto bytes = data_files::ReadIfExists(common::kWinnersFileName);
    if (!bytes) throw common::BasicError(common::error::kFileNotFound, "VARN.WIN is missing");
    return common::ParseScoreFile(*bytes);
  });
  g.last_winner_name = entries.empty() ? kNoWinner : entries.front().name;
  g.last_winner_score = entries.empty() ? 0 : entries.front().score;
  g.last_winner_score_text = common::NumberText(g.last_winner_score);
}

}  // namespace game
