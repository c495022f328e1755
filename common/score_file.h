#pragma once
// The record format shared by the score file VARN.SCR, the winners file VARN.WIN and
// varnkill's temporary file: three lines per entry, each ended by CR LF:
//   "MM-DD-YYYY"      date of the entry's last change, in double quotes
//   "Player Name"     the player's name, in double quotes
//   1234              the score, bare digits with "-" when negative
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

struct ScoreEntry {
  std::string date;
  std::string name;
  int32_t score = 0;
  bool operator==(const ScoreEntry&) const = default;
};

// The text between a line's first and last double quote; a line without two quotes is
// taken whole, trimmed. So a name that itself contains a quote survives a rewrite.
std::string QuotedValue(std::string_view line);

// Reads every entry. A damaged file is read as far as it goes: an entry cut short at the
// end keeps what it has (a missing score counts 0) as long as it has a name line; a
// score line that is not a number reads as its leading number (0 when none), clamped to
// 32 bits. Nothing is ever dropped that has a name.
std::vector<ScoreEntry> ParseScoreFile(std::string_view bytes);

std::string FormatScoreEntry(const ScoreEntry& entry);
std::string FormatScoreFile(const std::vector<ScoreEntry>& entries);

// The score as shown on screen and in the bulletin: one leading blank when not negative,
// filled on the left with blanks to at least 8 characters ("     750", "       0").
std::string ScoreText(long long score);

// The canonical names of the game's data files in the door's directory.
inline constexpr std::string_view kScoreFileName = "VARN.SCR";
inline constexpr std::string_view kWinnersFileName = "VARN.WIN";
inline constexpr std::string_view kUserFileName = "VARN.USR";

}  // namespace common
