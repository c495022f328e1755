#pragma once
// The game's data files: the score file and top list, the bulletin, the day log and the
// winners file, all in the door's current directory and found in any case.
//
// Every rewrite is atomic (temporary file and rename). The score file's read-merge-
// rewrite runs under the score file's lock (the lock varnkill takes too), re-reading
// the file under the lock so that a game another node finished in between is kept; the
// same lock guards the creation of the score and winners files. The day log's scan,
// reset and append run under the day log's lock. Tables grow as needed.
//
// A damaged score or winners file is read as common::ParseScoreFile describes, the
// same way varnkill reads it. A failed file step (an unreadable file, a full disk, a
// bulletin path whose directory does not exist) goes to the error trap with the line
// codes below; the score file is always written before the bulletin is attempted.
#include <optional>
#include <string_view>

#include "game/game_state.h"

namespace game {

// The lines the game's file steps hand to the error trap.
namespace data_line {
inline constexpr int kScoreFile = 2510;
inline constexpr int kBulletin = 2520;
inline constexpr int kDayLog = 2530;
inline constexpr int kWinnersFile = 2540;
inline constexpr int kDataFileCheck = 2550;
}  // namespace data_line

// Before the title: the door's directory takes new files and renames, and the score file,
// the day log and their lock files can be used as the game uses them (replaced keeping
// their owner and group, appended to, locked). Otherwise the caller is told in one line
// that the game cannot be played now, the sysop sees why, and the run ends in the error
// trap naming the directory or file: a game played to its end could not be kept.
void CheckDataFilesUsable(GameDoor& g);
// One line for the caller, centred on row 12, before a fault ends the run (nothing once
// the door is leaving).
void TellCallerOfEnd(GameDoor& g, std::string_view text);

// Score file VARN.SCR.
void CreateScoreFile(GameDoor& g);  // one entry for the caller; an existing file stays
// Fills score_table from the file; a score file that is gone (the month was closed
// while the door ran) reads as empty.
void ReadScoreFile(GameDoor& g);
void UpdateScores(GameDoor& g);  // merges game_score, rewrites, ranks, clears, bulletin
// UpdateScores' file work alone (merge, rewrite, rank, bulletin), nothing on the screen:
// what the door's exit runs for a game the caller did not see through. A bulletin that
// cannot be written is not trapped here: its error number is returned (0 when written).
int MergeFinishedGame(GameDoor& g);
// A bulletin that could not be written after the score file took the game: the game is
// counted (when due), the caller told, and the run ends in the error trap.
[[noreturn]] void TrapBulletinError(GameDoor& g, int error);
void RankScores(std::vector<ScoreTableEntry>& table);
void ShowTopList(GameDoor& g);

// Bulletin at bulletin_path (nothing is written when the path is empty).
void WriteBulletin(GameDoor& g);
// The bulletin's bytes for a ranked table (names padded in the table as a side effect).
std::string BulletinText(std::vector<ScoreTableEntry>& table, const std::string& winner_name,
                         const std::string& winner_score_text);

// Day log VARN.USR.
void CountGamesToday(GameDoor& g);  // may continue at MaxGamesReached (does not return then)
void ResetUserFile(GameDoor& g);    // with user_file_missing, ends through QuitGame
void AppendUserRecord(GameDoor& g);
// How many more games the day log lets the caller start today (0 or less: none), added up
// as CountGamesToday adds them; nullopt when the log cannot be read.
std::optional<float> GamesLeftToday(GameDoor& g);

// One record of the day log: "MM-DD-YYYY","Name",1 (CR LF added by the writers).
struct UserRecord {
  std::string date;
  std::string name;
  float count = 0;
};
std::string FormatUserRecord(const std::string& date, const std::string& name, int count);
// Reads a record as far as it goes: the date is the first quoted field, the count the
// number after the last comma (0 when none), the name what stands between (a name may
// hold commas and quotes).
UserRecord ParseUserRecord(const std::string& line);

// Winners file VARN.WIN.
void CreateWinnersFile(GameDoor& g);  // "No Winner", 0; an existing file stays
// A winners file without a readable entry shows the placeholder winner.
void ReadWinnersFile(GameDoor& g);

}  // namespace game
