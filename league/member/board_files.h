#pragma once
// What a board keeps of a league table that it took (varnleague receive, and the hub of
// its own table): VARNLEAG.SCR (the table for the door's league screen), the league
// bulletin, and the table's winner added to VARNLEAG.WIN when it is of a month newer
// than the file's newest. Each file is written whole (a temporary file and a rename);
// the table file last, since its sequence number says the table was taken. A table of a
// newer month than the one kept makes the kept one VARNLEAG.FIN, its month's final table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/date_time.h"
#include "league/files/config.h"
#include "league/files/league_files.h"
#include "league/packet/packet.h"

namespace league {

// The table as VARNLEAG.SCR holds it, board names looked up; its first `max_rows` rows.
LeagueTableFile TableFileOf(const Table& table, const common::CivilTime& received,
                            size_t max_rows = SIZE_MAX);
// The winner as VARNLEAG.WIN holds it.
LeagueWinner WinnerOf(const Table& table);

void KeepTable(const Table& table, const LeagueConfig& config, const common::CivilTime& received);

// The sequence number of the table VARNLEAG.SCR holds now (0: none yet).
uint64_t KeptTableSequence(const LeagueConfig& config);

}  // namespace league
