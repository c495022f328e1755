#include "league/member/board_files.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "common/basic_error.h"
#include "league/files/failure.h"
#include "league/files/limits.h"
#include "league/mail/outbound.h"
#include "league/member/bulletin.h"
#include "league/member/web_page_file.h"
#include "platform/files/files.h"
#include "platform/files/plain_file.h"

namespace league {

namespace {

// A line a month: a megabyte holds centuries of winners.
constexpr size_t kMaxWinnersFileBytes = 1024 * 1024;

std::string DateTimeText(const common::CivilTime& t) {
  return common::DateText(t) + " " + common::TimeText(t);
}

// The table kept now, when it is the last of a month older than `table`'s, stays for the
// door as the final table of its month (a link to the same file, which the new table
// then replaces by a rename). The table of another league does not.
void KeepFinalTable(const Table& table, const LeagueConfig& config) {
  const auto path = platform::FindDataFile(kTableFileName);
  if (!path) return;
  const LeagueTableFile kept = ParseTableFile(platform::ReadAt(*path, 0, 4096), 0);
  if (kept.league != config.league || kept.sequence == 0 || kept.month >= MonthText(table.month))
    return;
  PutFileAs(*path, platform::DataFilePath(kFinalTableFileName));
}

std::string BoardNameOf(const Table& table, const Address& board) {
  for (const BoardName& b : table.boards)
    if (b.address == board) return b.name;
  return AddressText(board);
}

}  // namespace

// Board names by address, looked up for every entry of a table.
class BoardNames {
 public:
  explicit BoardNames(const Table& table) {
    for (const BoardName& b : table.boards) names_.emplace(b.address, &b.name);
  }
  std::string_view Of(const Address& board) {
    const auto found = names_.find(board);
    if (found != names_.end()) return *found->second;
    unknown_ = AddressText(board);
    return unknown_;
  }

 private:
  std::unordered_map<Address, const std::string*, AddressHash> names_;
  std::string unknown_;
};

LeagueTableFile TableFileOf(const Table& table, const common::CivilTime& received,
                            size_t max_rows) {
  LeagueTableFile file;
  file.league = table.league;
  file.month = MonthText(table.month);
  file.sequence = table.sequence;
  file.made = DateTimeText(table.sent);
  file.received = DateTimeText(received);
  BoardNames names(table);
  file.rows.reserve(std::min(max_rows, table.entries.size()));
  for (const TableEntry& e : table.entries) {
    if (file.rows.size() >= max_rows) break;
    file.rows.push_back({e.score, e.date, std::string(names.Of(e.board)), e.name});
  }
  return file;
}

LeagueWinner WinnerOf(const Table& table) {
  const Winner& w = *table.winner;
  return {MonthText(w.month), w.score, w.date, BoardNameOf(table, w.board), w.name};
}

void KeepTable(const Table& table, const LeagueConfig& config, const common::CivilTime& received) {
  try {
    std::vector<LeagueWinner> winners;
    if (const auto path = platform::FindDataFile(kWinnersFileName))
      winners = ParseWinnersFile(platform::ReadPlainFile(*path, kMaxWinnersFileBytes).bytes);
    if (table.winner) {
      const LeagueWinner w = WinnerOf(table);
      if (winners.empty() || winners.front().month < w.month) {
        winners.insert(winners.begin(), w);
        platform::WriteFileAtomic(platform::DataFilePath(kWinnersFileName),
                                  FormatWinnersFile(winners));
      }
    }
    // The bulletin shows the first hundred; the file holds them all, written row by row.
    const LeagueTableFile head = TableFileOf(table, received, kBulletinEntries);
    const std::optional<LeagueWinner> last =
        winners.empty() ? std::nullopt : std::optional<LeagueWinner>(winners.front());
    // Whole, but not flushed at once: it is made again from the next table, and only
    // the table file says what was taken.
    PutBytesAs(platform::ResolveForWrite(config.bulletin.string()), LeagueBulletinText(head, last),
               FileMode::kOwn);
    KeepWebPage(table, config, received, last);
    std::string text = FormatTableFileHead(head);
    text.reserve(text.size() + table.entries.size() * 64);
    BoardNames names(table);
    for (const TableEntry& e : table.entries)
      AppendTableRow(text, e.score, e.date, names.Of(e.board), e.name);
    KeepFinalTable(table, config);
    platform::WriteFileAtomic(platform::DataFilePath(kTableFileName), text);
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot keep the league table: ") + e.what());
  }
}

uint64_t KeptTableSequence(const LeagueConfig& config) {
  const auto path = platform::FindDataFile(kTableFileName);
  if (!path) return 0;
  try {
    // Its first lines say it: the rows after them are not read.
    const LeagueTableFile kept =
        ParseTableFile(platform::ReadPlainFile(*path, 4096, {.cut_at_limit = true}).bytes, 0);
    // A table of another league (the league was renamed) does not count.
    return kept.league == config.league ? kept.sequence : 0;
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot read the league table: ") + e.what());
  }
}

}  // namespace league
