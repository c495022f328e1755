#pragma once
// This board's standings as it reports them, from its score file VARN.SCR: for each
// month it reports, the players whose last game fell in that month, with their score
// (0 for a negative one) and last game date, names cleaned and cut to the league's
// bound, a name that stands twice kept once with its better score, ranked, and no more
// than the league's bound of them.
//
// A board reports the current month, and on the 1st also the month before while the
// score file still holds its games: run before varnkill on the 1st, that is the month's
// final word. A month's standings are sent even with no players in them.
#include <cstdint>
#include <vector>

#include "common/date_time.h"
#include "common/score_file.h"
#include "league/files/config.h"
#include "league/packet/packet.h"

namespace league {

// The score file's entries; none when it is missing.
std::vector<common::ScoreEntry> ReadLocalScores();

// The months to report today: the current one, and on the 1st the one before when the
// entries hold games of it.
std::vector<Month> MonthsToReport(const std::vector<common::ScoreEntry>& entries,
                                  const common::CivilTime& now);

Standings LocalStandings(const std::vector<common::ScoreEntry>& entries, const LeagueConfig& config,
                         Month month, const common::CivilTime& now, uint64_t sequence);

// The next `count` sequence numbers of this board's standings (each month's packet gets
// its own): after every one used before, and never below the clock's seconds, so that a
// board whose sequence file was lost still counts up. Kept in VARNLEAG.SEQ before use.
// Failure, with what to do, for a VARNLEAG.SEQ that holds no number this board writes,
// or one whose next number would be past SequenceBound (the hub would refuse it).
uint64_t TakeSequences(const common::CivilTime& now, uint64_t count);

}  // namespace league
