#pragma once
// The record format shared by the score file VARN.SCR, the winners file VARN.WIN and
// varnkill's backup VARN.BAK: three lines per entry, each ended by CR LF:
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

// Reads every entry. The door and varnkill both read through here, so a damaged file
// means the same to both. A damaged file is read as far as it goes, and a fault in one
// entry never costs the entries after it:
//  - a DOS end-of-file mark (Ctrl-Z) ends the file;
//  - blank lines, and bare numbers where an entry should start, belong to no entry;
//  - an entry cut short keeps what it has: a missing score counts 0 (also when the
//    line after the name is already the next entry's quoted date); a name without its
//    date keeps its score with an empty date; a date without a name has no owner and
//    is dropped;
//  - a score that is not a number reads as its leading number (0 when none; a quoted
//    score as the number inside the quotes), rounded and clamped to 32 bits;
//  - a line without quotes is taken whole, trimmed; a quoted value is the text
//    between the line's first and last quote, so a name holding a quote survives.
// Rewriting what was read gives a well-formed file: nothing that has a name is lost.
std::vector<ScoreEntry> ParseScoreFile(std::string_view bytes);

// True for a date text of the form MM-DD-YYYY (digits and the two "-").
bool IsDateText(std::string_view text);

std::string FormatScoreEntry(const ScoreEntry& entry);
std::string FormatScoreFile(const std::vector<ScoreEntry>& entries);

// The score as shown on screen and in the bulletin: one leading blank when not negative,
// filled on the left with blanks to at least 8 characters ("     750", "       0").
std::string ScoreText(long long score);

// The canonical names of the game's data files in the door's directory. The door and
// varnkill lock a shared file by its canonical name (platform::FileLock on
// kScoreFileName, so "VARN.SCR.lock"), whatever case the file itself has on disk, so that
// both always take the same lock.
inline constexpr std::string_view kScoreFileName = "VARN.SCR";
inline constexpr std::string_view kWinnersFileName = "VARN.WIN";
inline constexpr std::string_view kUserFileName = "VARN.USR";

}  // namespace common
