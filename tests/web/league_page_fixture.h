#pragma once
// A league table as a member board keeps it, its last winner and the board's own top
// list: the league of docs/league.png, with a name in code page 437 and one with a quote.
#include <optional>
#include <string>
#include <vector>

#include "league/files/league_files.h"
#include "league/web/board_top_list.h"

namespace web_test {

inline league::LeagueTableFile FixtureTable() {
  league::LeagueTableFile t;
  t.league = "Pyramid League";
  t.month = "2026-12";
  t.sequence = 1798000100;
  t.made = "12-22-2026 19:30:00";
  t.received = "12-22-2026 20:05:00";
  t.rows = {
      {15370, "12-22-2026", "Dragon's Lair", "Kestrel"},
      {12480, "12-21-2026", "Night Owl", "Moonlight Ann"},
      {11050, "12-22-2026", "Dragon's Lair", "Red Baron"},
      {9860, "12-20-2026", "The Cellar", "Old Tom"},
      {8710, "12-22-2026", "Pyramid Hub", "Hub Master"},
      {7310, "12-21-2026", "Night Owl", "Gus Grimm"},
      {6120, "12-20-2026", "The Cellar", "Moss"},
      {5230, "12-22-2026", "Pyramid Hub", "Night Shift"},
      {4410, "12-22-2026", "Dragon's Lair", "Vortex"},
      {3340, "12-20-2026", "The Cellar", "Zed Zero"},
      {2290, "12-21-2026", "Night Owl", "Pixel Pete"},
      {1200, "12-22-2026", "Dragon's Lair", "Quiet Bob"},
      {940, "12-21-2026", "Night Owl", "Lady Lurk"},
      {120, "12-19-2026", "21:1/104", "J\x81rgen \xC9\xCD\xBB"},  // Jürgen ╔═╗, a board unnamed
  };
  return t;
}

inline league::LeagueWinner FixtureWinner() {
  return {"2026-11", 18760, "11-29-2026", "Dragon's Lair", "Red Baron"};
}

inline std::vector<league::TopListRow> FixtureTopList() {
  return {{"Moonlight Ann", 12480}, {"Gus Grimm", 7310}, {"Pixel Pete", 2290}, {"Lady Lurk", 940}};
}

}  // namespace web_test
