#pragma once
// varnkill's jobs, run in the door's directory: on the first day of a month the month
// is closed (the best entry becomes the winners file, the score file goes), on every
// other day the scores of players idle for three days or more lose a tenth.
//
// The files are the door's, in any case (VARN.SCR, VARN.WIN, and the backup VARN.BAK).
// The whole job runs under the score file's lock, the one the door takes for its
// updates, and every rewrite is atomic. The score file is read the way the door reads
// it (common::ParseScoreFile).
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/score_file.h"
#include "platform/console/local_console.h"
#include "platform/os/clock.h"

namespace maint {

// Where the program's screen lines go.
class Output {
 public:
  virtual ~Output() = default;
  virtual void ClearScreen() = 0;
  // Text at a row and column (1-based) in a PC text colour on black.
  virtual void Print(int row, int col, int colour, std::string_view text) = 0;
  // Waits the seconds given; a key ends the wait early.
  virtual void Pause(int seconds) = 0;
};

// On the sysop's terminal: the PC screen through the local console; pauses that a key
// cuts short.
std::unique_ptr<Output> MakeConsoleOutput(platform::LocalConsole& console, platform::Clock& clock);
// Without a terminal (cron, a BBS event with its output redirected): each line as plain
// text on a line of its own, once (a line drawn again on a screen is no news in a log);
// clearing and pauses are skipped. With a clock, each line begins with the date and time
// it was written ("12-22-2026 00:05:01 "): a log appended to daily says which run it is.
std::unique_ptr<Output> MakePlainOutput(std::ostream& out);
std::unique_ptr<Output> MakePlainOutput(std::ostream& out, platform::Clock& clock);

// The day of a date text MM-DD-YYYY: the text before the last "-", less its first three
// characters ("12-22-2026" -> "22"), and its number (0 when there is none).
std::string DayText(std::string_view date);
int DayNumber(std::string_view date);

// The daily decay on the entries, in file order: an entry last changed three or more
// days of the month back keeps nine tenths of its score (single-precision factor,
// halves to even) and gets today's date.
std::vector<common::ScoreEntry> Decay(std::vector<common::ScoreEntry> entries,
                                      const std::string& today);
// The month's best entry, by the ranking that exchanges whole entries: among equal best
// scores the one that stands first in the file. `entries` must not be empty.
common::ScoreEntry BestEntry(std::vector<common::ScoreEntry> entries);

enum class Outcome { kDecayed, kMonthClosed, kNoScoreFile, kNoEntries, kMonthClosedAlready };

// True when every entry was last changed in today's month: the month before has been
// closed already (a second run on the first), and the score file is the new month's.
bool OnlyThisMonth(const std::vector<common::ScoreEntry>& entries, const std::string& today);

// The two jobs on the current directory; the caller holds the score file's lock. They
// write nothing on the screen (a terminal that stops must not hold up the door's nodes).
void DailyDecay(const std::vector<common::ScoreEntry>& entries, const std::string& score_bytes,
                const std::string& today);
void CloseMonth(const std::vector<common::ScoreEntry>& entries);

// The one line that ends a run's screen and tells how it went: "Varnok maintenance
// completed!" when a job was done, otherwise why nothing was changed.
std::string_view SummaryLine(Outcome outcome);

// What a job changed, in one line above the summary: how many of the scores the decay
// lowered ("3 of 12 scores lowered by a tenth (idle three days or more)."), or the month
// closed with its winner ("12-2026 closed: Ann won with 5000 points, of 12 players.").
// `today` is the run's date; the entries are the score file's before the job.
std::string DecayLine(const std::vector<common::ScoreEntry>& entries, const std::string& today);
std::string CloseLine(const std::vector<common::ScoreEntry>& entries, const std::string& today);

// The whole run in the current directory. A missing score file, one without a single
// entry, or on the first a score file of the new month only, changes nothing and is said
// on the screen, in the summary line. A job done says what it changed, on the line above
// the summary (row 11), also given in `changes` when asked for. The screen is written
// only while the lock is not held. File failures are thrown as common::BasicError.
Outcome RunMaintenance(platform::Clock& clock, Output& out, std::string* changes = nullptr);

}  // namespace maint
