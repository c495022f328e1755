#pragma once
// The score file VARN.SCR and the winners file VARN.WIN: common::ParseScoreFile, the
// table, the ranking and the bulletin, then the game's own readers and the merge of a
// finished game over the same bytes on disk.
//
// Input: a flag byte (bits 0-3 the pyramids cleared, bit 4 the caller is the file's first
// name, bit 5 scores in thousands, bit 6 the caller's name follows the file after a cut
// mark: any bytes, cleaned as the drop-file reader cleans a name), two bytes of the
// game's score, then the file.
//
// Checked: nothing crashes; a file read and written again reads as the same entries; the
// ranking is in order and is exactly the exchange ranking; no file content sends the game to the
// error trap; after the merge every name of the file is still there, and the caller once more at
// most, whatever the caller's name holds.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/score_file.h"
#include "common/text.h"
#include "door/door.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/work_dir.h"
#include "game/data_file_access.h"
#include "game/data_files.h"
#include "game/game_state.h"
#include "platform/files/files.h"
#include "support/test_door.h"

namespace varnok_fuzz::score_file_target {

using varnok_fuzz::Check;

inline void CheckPure(const std::vector<common::ScoreEntry>& entries) {
  Check(common::ParseScoreFile(common::FormatScoreFile(entries)) == entries,
        "a score file read and rewritten reads differently");
  std::vector<game::ScoreTableEntry> table = game::data_files::ToTable(entries);
  std::vector<game::ScoreTableEntry> exchanged = table;
  game::RankScores(table);
  for (size_t i = 1; i < table.size(); ++i) {
    Check(table[i - 1].score >= table[i].score, "ranking out of order");
  }
  if (exchanged.size() <= 200) {  // the ranking's own definition, exchange by exchange
    for (size_t i = 0; i < exchanged.size(); ++i)
      for (size_t j = i; j < exchanged.size(); ++j)
        if (exchanged[i].score < exchanged[j].score) {
          std::swap(exchanged[i].name, exchanged[j].name);
          std::swap(exchanged[i].score, exchanged[j].score);
        }
    for (size_t i = 0; i < table.size(); ++i)
      Check(table[i].name == exchanged[i].name, "ranking differs from the exchange ranking");
  }
  const std::string winner = entries.empty() ? "No Winner" : entries.front().name;
  const std::string bulletin = game::BulletinText(table, winner, " 0");
  Check(!bulletin.empty(), "empty bulletin");
}

inline std::vector<std::string> Names(const std::vector<common::ScoreEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

inline void RunGame(const std::vector<common::ScoreEntry>& entries, std::string_view file,
                    uint8_t flags, int32_t game_score, const std::string* caller_name) {
  varnok_fuzz::EmptyWorkDirectory();
  varnok_fuzz::WriteFile("VARN.SCR", file);
  varnok_fuzz::WriteFile("varn.win", file);  // found in any case

  testing_support::TestDoorOptions options;
  options.remote = false;
  testing_support::TestDoor t(options);
  game::GameDoor g(*t);
  g.caller_name = (flags & 16) != 0 && !entries.empty() ? entries.front().name : "Fuzz Caller";
  if (caller_name != nullptr) g.caller_name = *caller_name;
  g.bulletin_path = "BULL.ANS";
  for (int p = 0; p < 4; ++p) g.game.pyramid_cleared[p] = (flags & (1 << p)) != 0 ? "Y" : "N";
  g.game.game_score = game_score;
  try {
    game::ReadWinnersFile(g);
    game::ReadScoreFile(g);
    game::UpdateScores(g);
  } catch (const door::ProgramEnd&) {
    varnok_fuzz::Fail("a score or winners file sent the game to the error trap");
  }

  const std::vector<common::ScoreEntry> after =
      common::ParseScoreFile(platform::ReadWholeFile("VARN.SCR"));
  std::vector<std::string> expected = Names(entries);
  if (std::find(expected.begin(), expected.end(), g.caller_name) == expected.end()) {
    expected.push_back(g.caller_name);
    std::sort(expected.begin(), expected.end());
  }
  Check(Names(after) == expected, "the merge lost or added a name");
  for (const auto& e : after) Check(e.score >= 0, "a negative score was written");
}

// One input; throws InvariantBroken when a check fails.
inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  // A game's score is never negative.
  int32_t game_score = in.Byte() | (in.Byte() << 8);
  if ((flags & 32) != 0) game_score *= 1000;
  std::string_view file = in.Rest();
  std::vector<std::string> parts;
  std::string caller_name;
  if ((flags & 64) != 0) {
    parts = in.Files();
    file = parts[0];
    caller_name = common::WithoutControlBytes(parts.size() > 1 ? parts[1] : "");
  }

  const std::vector<common::ScoreEntry> entries = common::ParseScoreFile(file);
  CheckPure(entries);
  RunGame(entries, file, flags, game_score, (flags & 64) != 0 ? &caller_name : nullptr);
}

}  // namespace varnok_fuzz::score_file_target
