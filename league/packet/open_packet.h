#pragma once
// A packet from the inbound opened and checked, or Refused with the one-line reason that
// goes into the log. In this order: its size (ReadBounded), its last line (a signature
// line, else "unsigned"), the signer's key (a member's, or the hub's), the signature,
// and only then its body: well-formed and within bounds, of this league, from the board
// whose key signed it, of a month still open, and not from the future (its month, its
// time and its sequence number: SequenceBound).
#include <optional>
#include <string_view>

#include "common/date_time.h"
#include "league/files/config.h"
#include "league/packet/keys.h"
#include "league/packet/packet.h"

namespace league {

// The hub's check of a member's standings, returned without their entries (entry_count
// says how many). `closed`: the league's months up to it are closed.
Standings OpenStandings(std::string_view bytes, const MemberKeys& members,
                        const LeagueConfig& config, const common::CivilTime& now,
                        std::optional<Month> closed);

// A member's check of a league table.
Table OpenTable(std::string_view bytes, const PublicKey& hub_key, const LeagueConfig& config,
                const common::CivilTime& now);

}  // namespace league
