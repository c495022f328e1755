#pragma once
// The game's data files: the score file and top list, the bulletin, the day log and the
// winners file. Every rewrite is atomic; read-modify-write runs under the file's lock.
#include "game/game_state.h"

namespace game {

// Score file VARN.SCR.
void CreateScoreFile(GameDoor& g);
void ReadScoreFile(GameDoor& g);
void UpdateScores(GameDoor& g);     // merges game_score, rewrites, ranks, clears, bulletin
void RankScores(std::vector<ScoreTableEntry>& table);
void ShowTopList(GameDoor& g);

// Bulletin at bulletin_path.
void WriteBulletin(GameDoor& g);
// The bulletin's bytes for a ranked table (names padded in the table as a side effect).
std::string BulletinText(std::vector<ScoreTableEntry>& table, const std::string& winner_name,
                         const std::string& winner_score_text);

// Day log VARN.USR.
void CountGamesToday(GameDoor& g);  // may continue at MaxGamesReached (does not return then)
void ResetUserFile(GameDoor& g);    // with user_file_missing, ends through QuitGame
void AppendUserRecord(GameDoor& g);

// Winners file VARN.WIN.
void CreateWinnersFile(GameDoor& g);
void ReadWinnersFile(GameDoor& g);

}  // namespace game
