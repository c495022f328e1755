#pragma once
// The hub's league table into its members' outbounds, each table listed in a member's
// flow file once, also when a run is cut short at any point and run again:
//  1. the node's busy flag is taken (a node the mailer is busy with waits for the next
//     run), the table is put into its outbound under the member's table name (a link to
//     VARNHUB/TABLE.VLT, replacing an older table the mailer has not sent yet);
//  2. everything reaches the disk, and STATE notes each such member as "linking";
//  3. the flow lines are added, reach the disk, STATE notes them "listed";
//  4. only then are the busy flags let go.
// The mailer can send a table only once it is listed and its flag is free, so a member
// noted "linking" whose table has gone from the outbound has been sent it: the next run
// lists what is still there and sends nothing again.
#include <cstddef>
#include <vector>

#include "league/config.h"
#include "league/event_log.h"
#include "league/hub_state.h"
#include "league/hub_store.h"

namespace league {

struct DeliveryResult {
  size_t listed = 0;
  std::vector<Address> busy;
};

// A member's table file in its outbound, and its flow file.
fs::path MemberTablePath(const LeagueConfig& config, const Address& member);
fs::path MemberFlowFile(const LeagueConfig& config, const Address& member);

// What an earlier run put into outbounds and had not listed yet.
void FinishLinking(HubState& state, const HubStore& store, const LeagueConfig& config,
                   EventLog& log);
// The current table (state.table_sequence, store.TablePath()) to every member whose flow
// file has not listed it yet.
DeliveryResult DeliverTable(HubState& state, const HubStore& store, const LeagueConfig& config,
                            const std::vector<Address>& members);

}  // namespace league
