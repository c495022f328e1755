#pragma once
// The league's web page of a board that asks for one (VARNLEAG.CFG's Web): written whole
// (a temporary file and a rename) with every table the board keeps, the board's own top
// list from its VARN.SCR beside the table. Without Web nothing is read or written.
#include <optional>

#include "common/date_time.h"
#include "league/files/config.h"
#include "league/files/league_files.h"
#include "league/packet/packet.h"

namespace league {

// Failure, naming the page, when it cannot be written.
void KeepWebPage(const Table& table, const LeagueConfig& config, const common::CivilTime& received,
                 const std::optional<LeagueWinner>& winner);

}  // namespace league
