// The score file VARN.SCR: created at start-up, read before every game, and merged with
// the caller's finished game under the score file's lock.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/basic_number.h"
#include "common/score_file.h"
#include "door/display.h"
#include "game/data_file_access.h"
#include "game/data_files.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"

namespace game {

using data_files::OrTrap;

namespace {

bool AnyCleared(const GameState& s) {
  for (const auto& flag : s.pyramid_cleared)
    if (flag == "Y") return true;
  return false;
}

bool AllCleared(const GameState& s) {
  for (const auto& flag : s.pyramid_cleared)
    if (flag != "Y") return false;
  return true;
}

std::vector<common::ScoreEntry> ReadEntries() {
  const auto bytes = data_files::ReadIfExists(common::kScoreFileName);
  return bytes ? common::ParseScoreFile(*bytes) : std::vector<common::ScoreEntry>{};
}

}  // namespace

void CreateScoreFile(GameDoor& g) {
  const std::string today = data_files::Today(g);
  OrTrap(g, data_line::kScoreFile, [&] {
    platform::FileLock lock(common::kScoreFileName, data_files::LockWaitFor(g));
    // Another node may have created it, and finished a game, since the caller looked.
    if (platform::FindDataFile(common::kScoreFileName)) return;
    platform::WriteFileAtomic(platform::DataFilePath(common::kScoreFileName),
                              common::FormatScoreEntry({today, g.caller_name, 0}));
  });
}

void ReadScoreFile(GameDoor& g) {
  const auto entries = OrTrap(g, data_line::kScoreFile, [] { return ReadEntries(); });
  g.score_table = data_files::ToTable(entries);
  for (const auto& e : entries)
    if (e.name == g.caller_name) g.caller_has_entry = "Y";
}

int MergeFinishedGame(GameDoor& g) {
  GameState& s = g.game;
  // The end-of-game adjustments are kept apart until the file holds the game: a merge
  // given up (a hang-up during the lock wait) and run again must not apply them twice.
  const bool any_cleared = s.any_pyramid_cleared == "Y" || AnyCleared(s);
  int32_t game_score = s.game_score;
  if (!AnyCleared(s)) game_score = 0;
  if (AllCleared(s)) game_score = common::ClampLong(int64_t{game_score} + 3000);
  const std::string today = data_files::Today(g);

  int bulletin_error = 0;
  OrTrap(g, data_line::kScoreFile, [&] {
    platform::FileLock lock(common::kScoreFileName, data_files::LockWaitFor(g));
    // The file as it is now, not as it was at the start of the game: other nodes may
    // have finished games since, and the month may have been closed.
    std::vector<common::ScoreEntry> entries = ReadEntries();
    bool found = false;
    for (auto& e : entries) {
      if (e.name == g.caller_name) {
        found = true;
        if (any_cleared)
          e.score = common::ClampLong(int64_t{e.score} + game_score);
        else
          e.score = common::ClampLong(common::ScaleBySingle(0.75f, e.score));
        e.date = today;
      }
      if (e.score <= 0) e.score = 0;
    }
    if (found) g.caller_has_entry = "Y";
    // A new player, or one whose entry went with a month closed during the run.
    if (!found) entries.push_back({today, g.caller_name, game_score});
    platform::WriteFileAtomic(platform::DataFilePath(common::kScoreFileName),
                              common::FormatScoreFile(entries));
    if (any_cleared) s.any_pyramid_cleared = "Y";
    s.game_score = game_score;
    g.score_due = false;

    g.score_table = data_files::ToTable(entries);
    RankScores(g.score_table);
    // Written while the lock is held, so the last bulletin shows the latest ranking.
    try {
      data_files::WriteBulletinFile(g);
    } catch (const common::BasicError& e) {
      bulletin_error = e.number();
    }
  });
  return bulletin_error;
}

void TrapBulletinError(GameDoor& g, int error) {
  // The game is in the score file already; it is counted before the report, so that a
  // bulletin path gone wrong can never let a caller play past the daily limit.
  if (g.count_due) AppendUserRecord(g);
  TellCallerOfEnd(g, "Your game is saved, but Varnok must end now. The sysop has been told why.");
  door::ErrorTrap(g.door, data_line::kBulletin, error, g.bulletin_path);
}

void UpdateScores(GameDoor& g) {
  const int bulletin_error = MergeFinishedGame(g);
  door::ClearScreen(g.door, 0);
  if (bulletin_error != 0) TrapBulletinError(g, bulletin_error);
}

}  // namespace game
