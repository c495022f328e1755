#include "maint/maintenance.h"

#include <utility>

#include "common/basic_number.h"
#include "common/date_time.h"
#include "common/text.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"

namespace maint {

namespace {

constexpr std::string_view kBackupFileName = "VARN.BAK";
constexpr int kDecayAge = 3;
constexpr float kDecayFactor = 0.9f;

constexpr int kYellow = 14;
constexpr int kLightGreen = 10;
constexpr int kLightRed = 12;

void Heading(Output& out) {
  out.Print(3, 25, kYellow, "Varnok Update Processing");
}

// A file's bytes copied to the backup file, as "copy <file> varn.bak" did.
void BackUp(const platform::fs::path& from) {
  platform::WriteFileAtomic(platform::DataFilePath(kBackupFileName), platform::ReadWholeFile(from));
}

}  // namespace

std::string DayText(std::string_view date) {
  const size_t last_dash = date.rfind('-');
  if (last_dash == std::string_view::npos || last_dash <= 3) return "";
  return std::string(date.substr(3, last_dash - 3));
}

int DayNumber(std::string_view date) {
  return common::ToInteger(DayText(date));
}

std::vector<common::ScoreEntry> Decay(std::vector<common::ScoreEntry> entries,
                                      const std::string& today) {
  const int today_day = DayNumber(today);
  for (auto& e : entries) {
    // Only the day of the month counts: an entry of a later day of an earlier month
    // gives a negative difference and stays.
    const int32_t difference = today_day - DayNumber(e.date);
    if (difference >= kDecayAge) {
      e.score = common::ClampLong(common::ScaleBySingle(kDecayFactor, e.score));
      e.date = today;
    }
  }
  return entries;
}

common::ScoreEntry BestEntry(std::vector<common::ScoreEntry> entries) {
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = i; j < entries.size(); ++j)
      if (entries[i].score < entries[j].score) std::swap(entries[i], entries[j]);
  return entries.front();
}

bool OnlyThisMonth(const std::vector<common::ScoreEntry>& entries, const std::string& today) {
  const auto month_of = [](const std::string& date) {
    return common::IsDateText(date) ? date.substr(0, 2) + date.substr(6, 4) : std::string();
  };
  const std::string month = month_of(today);
  for (const auto& e : entries)
    if (month_of(e.date) != month) return false;
  return !entries.empty();
}

void DailyDecay(const std::vector<common::ScoreEntry>& entries, const std::string& score_bytes,
                const std::string& today) {
  const platform::fs::path score_path = platform::DataFilePath(common::kScoreFileName);
  // The backup holds the file as it was before today's decay.
  platform::WriteFileAtomic(platform::DataFilePath(kBackupFileName), score_bytes);
  platform::WriteFileAtomic(score_path, common::FormatScoreFile(Decay(entries, today)));
}

void CloseMonth(const std::vector<common::ScoreEntry>& entries) {
  const common::ScoreEntry best = BestEntry(entries);
  // The old winners file is kept in the backup (there is none before the first close).
  if (const auto winners = platform::FindDataFile(common::kWinnersFileName)) BackUp(*winners);
  // The best entry's own three lines, its date of last change included.
  platform::WriteFileAtomic(platform::DataFilePath(common::kWinnersFileName),
                            common::FormatScoreEntry(best));
  platform::RemoveFile(platform::DataFilePath(common::kScoreFileName));
}

std::string DecayLine(const std::vector<common::ScoreEntry>& entries, const std::string& today) {
  const std::vector<common::ScoreEntry> decayed = Decay(entries, today);
  size_t lowered = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    lowered += decayed[i].date != entries[i].date || decayed[i].score != entries[i].score;
  return std::to_string(lowered) + " of " + std::to_string(entries.size()) +
         " scores lowered by a tenth (idle three days or more).";
}

std::string CloseLine(const std::vector<common::ScoreEntry>& entries, const std::string& today) {
  // The month closed is the one before today's.
  int month = common::ToInteger(today.substr(0, 2)) - 1;
  int year = today.size() >= 10 ? common::ToInteger(today.substr(6, 4)) : 0;
  if (month < 1) month = 12, --year;
  const std::string closed =
      (month < 10 ? "0" : "") + std::to_string(month) + "-" + std::to_string(year);
  const common::ScoreEntry best = BestEntry(entries);
  // A name as the score file has it, but never a control byte on a terminal or in a log.
  return closed + " closed: " + common::WithoutControlBytes(common::Trim(best.name)) +
         " won with " + std::to_string(best.score) + " points, of " +
         std::to_string(entries.size()) + (entries.size() == 1 ? " player." : " players.");
}

std::string_view SummaryLine(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDecayed:
    case Outcome::kMonthClosed:
      break;
    // Nothing to decay and no winner to record: every file stays as it is.
    case Outcome::kNoScoreFile:
      return "No Varnok score file (VARN.SCR) here: nothing was changed.";
    case Outcome::kNoEntries:
      return "The Varnok score file holds no entries: nothing was changed.";
    // Closed already by an earlier run, or never a month before this one (a door
    // installed this month): there is no earlier month to close either way.
    case Outcome::kMonthClosedAlready:
      return "VARN.SCR holds this month's games only: no month to close, nothing was changed.";
  }
  return "Varnok maintenance completed!";
}

Outcome RunMaintenance(platform::Clock& clock, Output& out, std::string* changes) {
  out.ClearScreen();
  const std::string today = common::DateText(clock.Now());
  const bool first_of_month = DayText(today) == "01";
  Heading(out);
  out.Pause(1);

  Outcome outcome;
  size_t entry_count = 0;
  std::string changed_line;
  {
    platform::FileLock lock(common::kScoreFileName);
    const auto score_path = platform::FindDataFile(common::kScoreFileName);
    std::string bytes;
    if (score_path) bytes = platform::ReadWholeFile(*score_path);
    const std::vector<common::ScoreEntry> entries = common::ParseScoreFile(bytes);
    entry_count = entries.size();
    if (!score_path) {
      outcome = Outcome::kNoScoreFile;
    } else if (entries.empty()) {
      outcome = Outcome::kNoEntries;
    } else if (first_of_month && OnlyThisMonth(entries, today)) {
      // Closed already today: the file holds the new month's games, which a second close
      // would make last month's winner and then delete.
      outcome = Outcome::kMonthClosedAlready;
    } else if (first_of_month) {
      CloseMonth(entries);
      outcome = Outcome::kMonthClosed;
      changed_line = CloseLine(entries, today);
    } else {
      DailyDecay(entries, bytes, today);
      outcome = Outcome::kDecayed;
      changed_line = DecayLine(entries, today);
    }
  }
  // The screen once the lock is let go.
  if (outcome == Outcome::kDecayed) {
    for (size_t i = 0; i <= entry_count; ++i) out.ClearScreen();
  } else if (outcome == Outcome::kMonthClosed) {
    out.ClearScreen();
    out.Print(8, 1, kLightGreen, "Varnok winners file has been updated!");
    out.Print(9, 1, kLightGreen, "Varnok score file has been deleted!");
  }

  // What the job changed, below the summary on the screen and above it in a log.
  if (!changed_line.empty()) out.Print(11, 1, kLightGreen, changed_line);
  if (changes) *changes = changed_line;
  Heading(out);
  // One line says how the run ended: done, or why nothing was changed.
  const bool changed = outcome == Outcome::kDecayed || outcome == Outcome::kMonthClosed;
  out.Print(10, 1, changed ? kLightGreen : kLightRed, SummaryLine(outcome));
  out.Pause(2);
  return outcome;
}

}  // namespace maint
