// The day log VARN.USR: one record per game started today, counted before every game
// against the daily limit and started afresh on a new day.
#include <algorithm>
#include <optional>
#include <string>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/score_file.h"
#include "common/text.h"
#include "door/display.h"
#include "door/draw.h"
#include "game/data_file_access.h"
#include "game/data_files.h"
#include "game/flow.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"

namespace game {

using data_files::OrTrap;

namespace {

// The day log replaced by the one record of the caller who starts the day's log.
// The caller holds the day log's lock.
void WriteResetRecord(GameDoor& g) {
  platform::WriteFileAtomic(platform::DataFilePath(common::kUserFileName),
                            FormatUserRecord(data_files::Today(g), g.caller_name, 0) + "\r\n");
}

// After a reset: the notice when the file had been deleted, the pause, and the end of
// the run in that case.
void AfterReset(GameDoor& g) {
  door::Door& d = g.door;
  if (g.user_file_missing == 1) {
    door::BOXIT(d, 10, 12, 12, 66, 1, 9, 0, 12, 0, ' ', 0);
    door::PrintAt(d, "Inform your Sysop that the .USR file was deleted!", 13, 0, 1, 0, 11, 0, 1, 1,
                  0, 0);
  }
  door::WaitSeconds(d, 5);
  if (g.user_file_missing == 1) QuitGame(g);
}

}  // namespace

std::string FormatUserRecord(const std::string& date, const std::string& name, int count) {
  return "\"" + date + "\",\"" + name + "\"," + std::to_string(count);
}

UserRecord ParseUserRecord(const std::string& line) {
  UserRecord record;
  const size_t last_comma = line.rfind(',');
  if (last_comma != std::string::npos)
    record.count = static_cast<float>(common::LeadingNumber(line.substr(last_comma + 1)));
  const std::string head = last_comma == std::string::npos ? line : line.substr(0, last_comma);
  const size_t open = head.find('"');
  size_t date_end;
  if (open != std::string::npos && common::Trim(head.substr(0, open)).empty()) {
    const size_t close = head.find('"', open + 1);
    date_end = close == std::string::npos ? head.size() : close + 1;
    record.date = head.substr(open + 1, date_end - open - (close == std::string::npos ? 1 : 2));
  } else {
    date_end = std::min(head.find(','), head.size());
    record.date = common::Trim(head.substr(0, date_end));
  }
  const size_t name_comma = head.find(',', date_end);
  if (name_comma != std::string::npos)
    record.name = common::QuotedValue(head.substr(name_comma + 1));
  return record;
}

void CountGamesToday(GameDoor& g) {
  enum class Outcome { kPlay, kReset, kRefused };
  g.games_counted = 0;
  float games_today = 0;
  const std::string today = data_files::Today(g);
  const Outcome outcome = OrTrap(g, data_line::kDayLog, [&] {
    platform::FileLock lock(common::kUserFileName, data_files::LockWaitFor(g));
    const auto bytes = data_files::ReadIfExists(common::kUserFileName);
    if (!bytes) throw common::BasicError(common::error::kFileNotFound, "VARN.USR is missing");
    const std::string_view text = std::string_view(*bytes).substr(0, bytes->find('\x1a'));
    for (const auto& line : common::SplitLines(text)) {
      const UserRecord record = ParseUserRecord(line);
      // A record without a date (a blank line, one cut short by a failed write) belongs
      // to no day: it neither counts nor starts the log afresh, which would throw away
      // everyone's games of the day.
      if (!common::IsDateText(record.date)) continue;
      // A record of another day: the log is started afresh and the game may start.
      if (record.date != today) {
        WriteResetRecord(g);
        return Outcome::kReset;
      }
      if (record.name == g.caller_name) {
        games_today += record.count;
        if (games_today >= g.max_games_per_day) return Outcome::kRefused;
      }
      g.games_counted = games_today;
    }
    return Outcome::kPlay;
  });
  if (outcome == Outcome::kReset) AfterReset(g);
  if (outcome == Outcome::kRefused) MaxGamesReached(g);
}

std::optional<float> GamesLeftToday(GameDoor& g) {
  const std::string today = data_files::Today(g);
  std::optional<std::string> bytes;
  try {
    platform::FileLock lock(common::kUserFileName, data_files::LockWaitFor(g));
    bytes = data_files::ReadIfExists(common::kUserFileName);
  } catch (const common::BasicError&) {
    return std::nullopt;
  } catch (const platform::LockWaitStopped&) {
    door::CarrierLost(g.door);
  }
  if (!bytes) return std::nullopt;
  // Added up as CountGamesToday does: a record of another day starts the day afresh.
  float played = 0;
  const std::string_view text = std::string_view(*bytes).substr(0, bytes->find('\x1a'));
  for (const auto& line : common::SplitLines(text)) {
    const UserRecord record = ParseUserRecord(line);
    if (!common::IsDateText(record.date)) continue;
    if (record.date != today) return g.max_games_per_day;
    if (record.name == g.caller_name) played += record.count;
  }
  return g.max_games_per_day - played;
}

void ResetUserFile(GameDoor& g) {
  OrTrap(g, data_line::kDayLog, [&] {
    platform::FileLock lock(common::kUserFileName, data_files::LockWaitFor(g));
    // A log another node has started since the caller found none is kept.
    if (g.user_file_missing == 1 && platform::FindDataFile(common::kUserFileName)) return;
    WriteResetRecord(g);
  });
  AfterReset(g);
}

void AppendUserRecord(GameDoor& g) {
  const std::string record = FormatUserRecord(data_files::Today(g), g.caller_name, 1) + "\r\n";
  OrTrap(g, data_line::kDayLog, [&] {
    platform::FileLock lock(common::kUserFileName, data_files::LockWaitFor(g));
    const auto bytes = data_files::ReadIfExists(common::kUserFileName);
    // A log cut off in the middle of its last line, or ended by a DOS end-of-file mark,
    // would hide the record (the count stops at the mark, a line without its end joins
    // the record): the log is rewritten with the record where the count finds it.
    if (bytes &&
        (bytes->find('\x1a') != std::string::npos || (!bytes->empty() && bytes->back() != '\n'))) {
      std::string text = bytes->substr(0, bytes->find('\x1a'));
      if (!text.empty() && text.back() != '\n') text += "\r\n";
      platform::WriteFileAtomic(platform::DataFilePath(common::kUserFileName), text + record);
      return;
    }
    platform::AppendToFile(platform::DataFilePath(common::kUserFileName), record);
  });
  g.count_due = false;
}

}  // namespace game
