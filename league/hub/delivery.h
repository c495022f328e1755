#pragma once
// The hub's league table into its members' outbounds, each table listed in a member's
// flow file once, also when a run is cut short at any point and run again:
//  1. the node's busy flag is taken (a node the mailer is busy with waits for the next
//     run); an older table the mailer has not sent yet is taken back (its file and flow
//     line), and the table is put into the outbound under a name of its own sequence (a
//     link to VARNHUB/TABLE.VLT);
//  2. everything reaches the disk, and STATE notes each such member as "linking";
//  3. the flow lines are added, reach the disk, STATE notes them "listed";
//  4. only then are the busy flags let go.
// A table's file is listed only after STATE says "linking", and only the mailer removes
// a listed file, once it has sent it: so a member noted "linking" whose table has gone
// from the outbound has been sent it, and one whose table is still there is listed now.
// A member not noted "linking" has not been sent the table, whatever stands in its
// outbound. The next run after a cut-short one sends nothing again and leaves nobody out.
#include <cstddef>
#include <vector>

#include "league/files/config.h"
#include "league/hub/hub_state.h"
#include "league/hub/hub_store.h"
#include "league/run/event_log.h"

namespace league {

struct DeliveryResult {
  size_t listed = 0;
  std::vector<Address> busy;
};

// A member's file of the table `sequence` in its outbound, and its flow file.
fs::path MemberTablePath(const LeagueConfig& config, const Address& member, uint64_t sequence);
fs::path MemberFlowFile(const LeagueConfig& config, const Address& member);

// What an earlier run put into outbounds and had not listed yet.
void FinishLinking(HubState& state, const HubStore& store, const LeagueConfig& config,
                   EventLog& log);
// The current table (state.table_sequence, store.TablePath()) to every member whose flow
// file has not listed it yet.
DeliveryResult DeliverTable(HubState& state, const HubStore& store, const LeagueConfig& config,
                            const std::vector<Address>& members);

}  // namespace league
