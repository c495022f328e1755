#pragma once
// What the hub remembers between runs, in VARNHUB/STATE (rewritten whole, flushed), tab-
// separated lines:
//   varnok-hub-state<TAB>1
//   table<TAB><sequence><TAB><digest>        the current table (VARNHUB/TABLE.VLT)
//   closed<TAB>2026-11                       the league's months up to this are closed
//   winner<TAB>2026-11<TAB>9000<TAB>11-30-2026<TAB>21:1/102<TAB>Other Place<TAB>Bob
//   listed<TAB>21:1/101<TAB><sequence>       the table last listed in that member's flow file
//   linking<TAB>21:1/101<TAB><sequence>      a table put into its outbound, not yet listed
// Winners stand newest first.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/files/address.h"
#include "league/packet/month.h"
#include "league/packet/packet.h"

namespace league {

struct HubWinner {
  Winner winner;
  std::string board_name;
  bool operator==(const HubWinner&) const = default;
};

struct HubState {
  uint64_t table_sequence = 0;
  std::string table_digest;
  std::optional<Month> closed;
  std::vector<HubWinner> winners;
  std::map<Address, uint64_t> listed;
  std::map<Address, uint64_t> linking;
  bool operator==(const HubState&) const = default;
};

std::string FormatHubState(const HubState& state);
// Failure for a state file that is not one (it is the hub's own file: a damaged one is
// for the sysop to look at, not to be guessed over).
HubState ParseHubState(std::string_view text);

}  // namespace league
