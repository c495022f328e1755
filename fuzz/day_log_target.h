#pragma once
// The day log VARN.USR: game::ParseUserRecord on every line, then the game's count of the
// caller's games today over the same bytes on disk (the test door's day is 12-22-2026).
//
// Input: the daily limit byte, a flag byte (bit 0: the caller is the name of the first
// record; bit 1: the caller's name follows the file after a cut mark, any bytes, cleaned
// as the drop-file reader cleans a name), then the file.
//
// Checked: nothing crashes; a record written by the game reads back as written; the
// count never sends the game to the error trap; after a game is appended the count is
// one higher or the log was started afresh, and the appended record reads back as the
// caller's, whatever the caller's name holds.
#include <cstdint>
#include <string>
#include <vector>

#include "common/score_file.h"
#include "common/text.h"
#include "door/door.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/work_dir.h"
#include "game/data_files.h"
#include "game/game_state.h"
#include "platform/files/files.h"
#include "support/test_door.h"

namespace varnok_fuzz::day_log_target {

using varnok_fuzz::Check;

constexpr const char* kToday = "12-22-2026";

inline void CheckRecords(std::string_view file, std::string& first_name) {
  for (const std::string& line : common::SplitLines(file.substr(0, file.find('\x1a')))) {
    const game::UserRecord record = game::ParseUserRecord(line);
    if (first_name.empty()) first_name = record.name;
    // The game's own record of this name reads back as it was written.
    if (record.name.find('"') != std::string::npos) continue;
    const int count = static_cast<int>(line.size() % 100);
    const game::UserRecord back =
        game::ParseUserRecord(game::FormatUserRecord(kToday, record.name, count));
    Check(
        back.date == kToday && back.name == record.name && back.count == static_cast<float>(count),
        "a day-log record does not read back as written");
  }
}

inline bool Trapped() {
  return platform::FindDataFile("LINTEL.ERR").has_value();
}

// One input; throws InvariantBroken when a check fails.
inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  const uint8_t limit = in.Byte();
  const uint8_t flags = in.Byte();
  std::string_view file = in.Rest();
  std::vector<std::string> parts;
  if ((flags & 2) != 0) {
    parts = in.Files();
    file = parts[0];
  }
  std::string first_name;
  CheckRecords(file, first_name);

  varnok_fuzz::EmptyWorkDirectory();
  varnok_fuzz::WriteFile("Varn.Usr", file);
  testing_support::TestDoorOptions options;
  options.remote = false;
  testing_support::TestDoor t(options);
  game::GameDoor g(*t);
  g.caller_name = (flags & 1) != 0 && !first_name.empty() ? first_name : "Fuzz Caller";
  if ((flags & 2) != 0)
    g.caller_name = common::WithoutControlBytes(parts.size() > 1 ? parts[1] : "");
  g.max_games_per_day = limit;
  try {
    game::CountGamesToday(g);
  } catch (const door::ProgramEnd&) {
    // The daily limit reached ends the run; the error trap must not be how.
    Check(!Trapped(), "the day log sent the game to the error trap");
    return;
  }
  Check(!Trapped(), "the day log sent the game to the error trap");
  const float before = g.games_counted;
  game::AppendUserRecord(g);
  const std::vector<std::string> lines = common::SplitLines(platform::ReadWholeFile("Varn.Usr"));
  Check(!lines.empty(), "the appended record is missing");
  const game::UserRecord appended = game::ParseUserRecord(lines.back());
  Check(appended.date == kToday && appended.name == g.caller_name && appended.count == 1,
        "the appended record does not read back as the caller's game");
  try {
    g.max_games_per_day = 1e6f;
    game::CountGamesToday(g);
  } catch (const door::ProgramEnd&) {
    // Only a count of a million games or more may end it.
    Check(!Trapped() && before + 1 >= 1e6f, "the count ended the run below its limit");
    return;
  }
  Check(!Trapped(), "the day log sent the game to the error trap");
  Check(g.games_counted == before + 1 || g.games_counted == 1, "an appended game was not counted");
}

}  // namespace varnok_fuzz::day_log_target
