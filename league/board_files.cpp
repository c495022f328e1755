/*
 * Turns a league table held in memory into the board's own files, and reads back how far the board
 * has got. KeepTable brings the list of winners up to date, then writes the bulletin from the same
 * record as the table file, and writes the table file last. KeptTableSequence takes its number
 * from that table file, so the number moves on only after the other writes have succeeded.
 */
#include "league/board_files.h"

#include <map>

#include "common/basic_error.h"
#include "league/bulletin.h"
#include "league/failure.h"
#include "platform/files/files.h"

namespace league {

namespace {

std::string DateTimeText(const common::CivilTime& t) {
  return common::DateText(t) + " " + common::TimeText(t);
}

// A board the table gives no name for is shown by its address, such as 21:1/101.
std::string BoardNameOf(const Table& table, const Address& board) {
  for (const BoardName& b : table.boards)
    if (b.address == board) return b.name;
  return AddressText(board);
}

}  // namespace

LeagueTableFile TableFileOf(const Table& table, const common::CivilTime& received) {
  LeagueTableFile file;
  file.league = table.league;
  file.month = MonthText(table.month);
  file.sequence = table.sequence;
  file.made = DateTimeText(table.sent);
  file.received = DateTimeText(received);
  std::map<Address, std::string> names;
  for (const BoardName& b : table.boards) names[b.address] = b.name;
  file.rows.reserve(table.entries.size());
  for (const TableEntry& e : table.entries)
    file.rows.push_back({e.score, e.date, names[e.board], e.name});
  return file;
}

LeagueWinner WinnerOf(const Table& table) {
  // The table must carry a winner: the optional is read unchecked here, and KeepTable tests it
  // first.
  const Winner& w = *table.winner;
  return {MonthText(w.month), w.score, w.date, BoardNameOf(table, w.board), w.name};
}

void KeepTable(const Table& table, const LeagueConfig& config, const common::CivilTime& received) {
  try {
    std::vector<LeagueWinner> winners;
    if (const auto path = platform::FindDataFile(kWinnersFileName))
      winners = ParseWinnersFile(platform::ReadWholeFile(*path));
    if (table.winner) {
      const LeagueWinner w = WinnerOf(table);
      // Months are YYYY-MM text, so plain comparison follows the calendar: "2026-09" < "2026-11".
      // Taking the same table again finds its month already at the front and adds nothing.
      if (winners.empty() || winners.front().month < w.month) {
        winners.insert(winners.begin(), w);
        platform::WriteFileAtomic(platform::DataFilePath(kWinnersFileName),
                                  FormatWinnersFile(winners));
      }
    }
    const LeagueTableFile file = TableFileOf(table, received);
    const std::optional<LeagueWinner> last =
        winners.empty() ? std::nullopt : std::optional<LeagueWinner>(winners.front());
    platform::WriteFileAtomic(platform::ResolveForWrite(config.bulletin.string()),
                              LeagueBulletinText(file, last));
    platform::WriteFileAtomic(platform::DataFilePath(kTableFileName), FormatTableFile(file));
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot keep the league table: ") + e.what());
  }
}

uint64_t KeptTableSequence(const LeagueConfig& config) {
  const auto path = platform::FindDataFile(kTableFileName);
  if (!path) return 0;
  try {
    // A row limit of 0 is enough here: the parser takes the head lines and stops at the first
    // valid row.
    const LeagueTableFile kept = ParseTableFile(platform::ReadWholeFile(*path), 0);
    // A table of another league (the league was renamed) does not count.
    return kept.league == config.league ? kept.sequence : 0;
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot read the league table: ") + e.what());
  }
}

}  // namespace league
