#pragma once
// The league bulletin (VARNLEAG.BUL, or the configuration's Bulletin): an ANSI screen
// for the BBS to show, like the board's own top-list bulletin: the league's name, last
// month's winner and the best hundred players of the table with their boards. Code page
// 437 bytes, CR LF lines.
#include <optional>
#include <string>

#include "league/files/league_files.h"

namespace league {

std::string LeagueBulletinText(const LeagueTableFile& table,
                               const std::optional<LeagueWinner>& winner);

}  // namespace league
