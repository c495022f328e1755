/*
 * Turns the board's score file into the standings of a month and hands out the sequence numbers
 * they are sent under. The entries read once serve both to choose the months and to build each
 * month's standings. The sequence file is the only state kept between runs; it is read and
 * rewritten in separate steps, so callers need to hold the run lock, as RunSend does.
 */
#include "league/member/local_standings.h"

#include <algorithm>
#include <map>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/text.h"
#include "league/files/failure.h"
#include "league/files/limits.h"
#include "league/packet/merge.h"
#include "platform/files/files.h"
#include "platform/files/plain_file.h"

namespace league {

namespace {

constexpr std::string_view kSequenceFileName = "VARNLEAG.SEQ";
// Three short lines a player: a quarter of a million players and more.
constexpr size_t kMaxScoreFileBytes = 16 * 1024 * 1024;

}  // namespace

std::vector<common::ScoreEntry> ReadLocalScores() {
  const auto path = platform::FindDataFile(common::kScoreFileName);
  if (!path) return {};
  try {
    return common::ParseScoreFile(platform::ReadPlainFile(*path, kMaxScoreFileBytes).bytes);
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot read the score file: ") + e.what());
  }
}

std::vector<Month> MonthsToReport(const std::vector<common::ScoreEntry>& entries,
                                  const common::CivilTime& now) {
  const Month current = MonthOf(now);
  std::vector<Month> months;
  // The earlier month goes in first, so RunSend gives it the lower sequence number. The current
  // month is added whatever the entries hold, so the list is never empty.
  if (now.day == 1) {
    const Month previous = PreviousMonth(current);
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const auto& e) { return MonthOfDate(e.date) == previous; }))
      months.push_back(previous);
  }
  months.push_back(current);
  return months;
}

Standings LocalStandings(const std::vector<common::ScoreEntry>& entries, const LeagueConfig& config,
                         Month month, const common::CivilTime& now, uint64_t sequence) {
  Standings s;
  s.league = config.league;
  s.from = config.address;
  s.board = config.board;
  s.month = month;
  s.sequence = sequence;
  s.sent = now;
  // Keyed by the cleaned name, so two raw names that clean to the same text count as one player.
  std::map<std::string, StandingsEntry> by_name;
  for (const auto& e : entries) {
    if (MonthOfDate(e.date) != month) continue;
    std::string name = CleanName(e.name, kMaxPlayerName);
    if (name.empty()) continue;
    StandingsEntry entry{std::max<int32_t>(e.score, 0), e.date, name};
    auto [it, added] = by_name.emplace(name, entry);
    // Only a strictly better score replaces the entry, and its date comes along: 500 then 700
    // keeps 700, while on equal scores the first entry read stays with its own date.
    if (!added && entry.score > it->second.score) it->second = std::move(entry);
  }
  for (auto& [name, entry] : by_name) s.entries.push_back(std::move(entry));
  // Names are unique by now, so score and name settle the order fully. Sorting has to come before
  // the cut below, which then drops the lowest ranked.
  std::sort(s.entries.begin(), s.entries.end(), [](const auto& a, const auto& b) {
    return a.score != b.score ? a.score > b.score : a.name < b.name;
  });
  if (s.entries.size() > kMaxEntries) s.entries.resize(kMaxEntries);
  return s;
}

uint64_t TakeSequences(const common::CivilTime& now, uint64_t count) {
  const std::string name(kSequenceFileName);
  uint64_t last = 0;
  const auto path = platform::FindDataFile(kSequenceFileName);
  try {
    if (path) {
      const auto lines = common::SplitLines(platform::ReadPlainFile(*path, 64).bytes);
      const std::string text = lines.empty() ? std::string() : common::Trim(lines.front());
      const auto number = common::DigitsOnly(text, 19);
      if (!number)
        throw Failure(name + " is damaged (\"" + common::WithoutTerminalControls(text) +
                      "\" is no sequence number): remove it, and the next run counts on from "
                      "this board's clock");
      last = *number;
    }
    // The floor of 1 keeps a clock before the epoch from turning into a huge unsigned number.
    const uint64_t clock = static_cast<uint64_t>(std::max<int64_t>(EpochSeconds(now), 1));
    // With 1700000005 last used, a clock at 1700000000 and a count of 2, this gives 1700000006 and
    // the file gets 1700000007; a clock at 1700000100 would win instead and leave a gap, which
    // does no harm to the order.
    const uint64_t first = std::max<uint64_t>(last + 1, clock);
    if (first + count - 1 > SequenceBound(now))
      throw Failure(name + " holds " + std::to_string(last) + ", more than " +
                    std::to_string(kFutureToleranceHours) + " hours past this board's clock (" +
                    std::to_string(clock) +
                    "): the hub would refuse what follows it as from the future; set the "
                    "clock right, or remove " +
                    name + " if it is right");
    // Written before the numbers are handed out: a run that dies afterwards skips some, but the
    // next one does not use them again.
    platform::WriteFileAtomic(platform::DataFilePath(kSequenceFileName),
                              std::to_string(first + count - 1) + "\r\n");
    return first;
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot keep the sequence number: ") + e.what());
  }
}

}  // namespace league
