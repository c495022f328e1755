#pragma once
// What a board of a league keeps for its door, in the door's directory; written by
// varnleague (receive, and hub on the hub) from a table whose signature held, read by the
// game's league screen. Text with CR LF line ends, fields separated by a tab (names
// never hold one: their control bytes are replaced).
//
// VARNLEAG.SCR, the league table:
//   Varnok league table
//   League<TAB>Pyramid League
//   Month<TAB>2026-12
//   Sequence<TAB>1798000100
//   Made<TAB>12-22-2026 16:00:00          the hub's time of the table
//   Received<TAB>12-22-2026 16:05:00      this board's time of taking it
//   10840<TAB>12-22-2026<TAB>Night Owl<TAB>Test Caller     ranked: score, date, board, player
//
// VARNLEAG.FIN, the final table of the last month that closed: the last VARNLEAG.SCR of
// that month, kept when the first table of a newer month arrives, in the same form. The
// door shows it while the new month's table holds nobody (on the 1st, mostly).
//
// VARNLEAG.WIN, the league's winners, the newest month first:
//   2026-11<TAB>9000<TAB>11-30-2026<TAB>Other Place<TAB>Bob
//
// Pure (bytes in, records out), and in the league's one library that holds no mail and no
// signature code, so that the game may read these files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace league {

// The board's membership (config.h reads it; the door only asks whether it is there).
inline constexpr std::string_view kConfigFileName = "VARNLEAG.CFG";
inline constexpr std::string_view kTableFileName = "VARNLEAG.SCR";
inline constexpr std::string_view kWinnersFileName = "VARNLEAG.WIN";
inline constexpr std::string_view kFinalTableFileName = "VARNLEAG.FIN";

struct LeagueRow {
  int32_t score = 0;
  std::string date;
  std::string board;
  std::string name;
  bool operator==(const LeagueRow&) const = default;
};

struct LeagueTableFile {
  std::string league;
  std::string month;  // YYYY-MM
  uint64_t sequence = 0;
  std::string made;
  std::string received;
  std::vector<LeagueRow> rows;
  bool operator==(const LeagueTableFile&) const = default;
};

struct LeagueWinner {
  std::string month;
  int32_t score = 0;
  std::string date;
  std::string board;
  std::string name;
  bool operator==(const LeagueWinner&) const = default;
};

std::string FormatTableFile(const LeagueTableFile& table);
// The same in two steps, for a writer that has its rows in another form: the lines
// before the rows (table.rows left out), then one row line added at a time.
std::string FormatTableFileHead(const LeagueTableFile& table);
void AppendTableRow(std::string& out, int32_t score, std::string_view date, std::string_view board,
                    std::string_view name);
// Read as far as it goes, at most `max_rows` rows; a line it cannot read is skipped.
LeagueTableFile ParseTableFile(std::string_view bytes, size_t max_rows = SIZE_MAX);

std::string FormatWinnersFile(const std::vector<LeagueWinner>& winners);
std::vector<LeagueWinner> ParseWinnersFile(std::string_view bytes, size_t max = SIZE_MAX);

}  // namespace league
