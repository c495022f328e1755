/*
 * Puts the table into members' outbounds and lists it in their flow files, with HubState recording
 * how far each member got. FinishLinking settles what state.linking still holds and has to run
 * before DeliverTable, which passes over members left in that map. Both keep the busy flags they
 * took until STATE is written.
 */
#include "league/hub/delivery.h"

#include <system_error>
#include <utility>

#include "league/mail/inbound.h"
#include "league/mail/outbound.h"

namespace league {

namespace {

fs::path Stem(const LeagueConfig& config, const Address& member) {
  return NodeStem(config.outbound, config.outbound_zone, member);
}

}  // namespace

fs::path MemberTablePath(const LeagueConfig& config, const Address& member, uint64_t sequence) {
  return Stem(config, member).parent_path() / TableFileName(config.league, member, sequence);
}

fs::path MemberFlowFile(const LeagueConfig& config, const Address& member) {
  return Stem(config, member).string() + FlowExtension(config.flavour);
}

void FinishLinking(HubState& state, const HubStore& store, const LeagueConfig& config,
                   EventLog& log) {
  if (state.linking.empty()) return;
  std::vector<BusyFlag> held;
  // A copy, since the loop erases from state.linking as it goes.
  const auto linking = state.linking;
  for (const auto& [member, sequence] : linking) {
    auto flag = BusyFlag::TryTake(Stem(config, member));
    if (!flag) {
      log.Line("the outbound of " + AddressText(member) + " is busy: its table is listed later");
      continue;
    }
    const fs::path table = MemberTablePath(config, member, sequence);
    std::error_code ec;
    // Gone: the mailer has sent it. Still there: listed now (if it is not yet).
    if (fs::exists(table, ec)) ListInFlowFile(MemberFlowFile(config, member), table);
    uint64_t& listed = state.listed[member];
    // Never lowered: with 7 listed and 5 linking, 7 stays.
    listed = std::max(listed, sequence);
    state.linking.erase(member);
    held.push_back(std::move(*flag));
  }
  if (held.empty()) return;
  SyncFileSystem(config.outbound);
  store.WriteState(state);
}

DeliveryResult DeliverTable(HubState& state, const HubStore& store, const LeagueConfig& config,
                            const std::vector<Address>& members) {
  DeliveryResult result;
  const uint64_t sequence = state.table_sequence;
  std::vector<std::pair<Address, BusyFlag>> held;
  for (const Address& member : members) {
    // A new member gets a 0 entry here, which below means no older table to take back.
    if (state.listed[member] >= sequence || state.linking.count(member)) continue;
    auto flag = BusyFlag::TryTake(Stem(config, member));
    if (!flag) {
      result.busy.push_back(member);
      continue;
    }
    const fs::path flow = MemberFlowFile(config, member);
    if (const uint64_t older = state.listed[member]; older != 0) {
      const fs::path unsent = MemberTablePath(config, member, older);
      std::error_code ec;
      // The flow line is dropped only if this call removed the file; one already gone leaves the
      // flow file untouched.
      if (fs::remove(unsent, ec)) UnlistFromFlowFile(flow, unsent);
    }
    PutFileAs(store.TablePath(), MemberTablePath(config, member, sequence));
    held.emplace_back(member, std::move(*flag));
  }
  if (held.empty()) return result;
  // Has to come before STATE says "linking": after a power loss FinishLinking would take a file
  // that never reached the disk for one already sent.
  SyncFileSystem(config.outbound);
  for (const auto& [member, flag] : held) state.linking[member] = sequence;
  store.WriteState(state);
  for (const auto& [member, flag] : held)
    ListInFlowFile(MemberFlowFile(config, member), MemberTablePath(config, member, sequence));
  SyncFileSystem(config.outbound);
  for (const auto& [member, flag] : held) {
    state.listed[member] = sequence;
    state.linking.erase(member);
  }
  // The flags in held are let go on return, after this write.
  store.WriteState(state);
  result.listed = held.size();
  return result;
}

}  // namespace league
