#include "game/data_file_access.h"

#include "common/date_time.h"
#include "platform/files.h"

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

std::vector<ScoreTableEntry> ToTable(const std::vector<common::ScoreEntry>& entries) {
  std::vector<ScoreTableEntry> table;
  table.reserve(entries.size());
  for (const auto& e : entries)
    table.push_back({e.date, e.name, e.score, common::ScoreText(e.score)});
  return table;
}

}  // namespace game::data_files
