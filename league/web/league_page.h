#pragma once
// The league's web page (VARNLEAG.CFG's Web): one static HTML5 file that a board's web
// server serves as it is. The league's name, the month, when the hub made the table,
// the league's last winner and the whole table (rank, player, board, score, last game),
// with the board's own top list beside it; drawn like the door's league screen (its
// colours and rules on black, code page 437's glyphs, a monospace font the browser has),
// and narrowing to a phone's width. No script, nothing fetched: the page's own rules
// forbid both to the browser too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/files/league_files.h"
#include "league/web/board_top_list.h"

namespace league {

// `board` is this board's name (VARNLEAG.CFG's Board); every text given is code page
// 437 and escaped (html_text.h).
std::string LeaguePageHtml(const LeagueTableFile& table, const std::optional<LeagueWinner>& winner,
                           std::string_view board, const std::vector<TopListRow>& top_list);

}  // namespace league
