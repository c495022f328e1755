// varnleague send: this board's standings into the BSO outbound for the hub.
#include "league/files/failure.h"
#include "league/mail/inbound.h"
#include "league/mail/outbound.h"
#include "league/member/local_standings.h"
#include "league/member/member_commands.h"
#include "league/packet/keys.h"
#include "league/packet/signed_packet.h"
#include "league/run/run_lock.h"

namespace league {

// Writes one signed packet for each month to report and lists it for the mailer. The key and the
// scores are read before anything in the outbound is touched, so a bad key file or score file ends
// the run with no sequence number used.
std::string RunSend(const LeagueConfig& config, platform::Clock& clock, EventLog& log) {
  if (config.IsHub()) return "this board is the hub: varnleague hub takes its standings";
  const auto lock = TakeRunLock(clock);
  const KeyPair keys = ReadSecretKeyFile(config.secret_key);
  const std::vector<common::ScoreEntry> scores = ReadLocalScores();
  const common::CivilTime now = clock.Now();
  const std::vector<Month> months = MonthsToReport(scores, now);

  const fs::path stem = NodeStem(config.outbound, config.outbound_zone, config.hub);
  const fs::path flow = stem.string() + FlowExtension(config.flavour);
  RemoveStaleTemporaries(stem.parent_path());
  std::string holder;
  // The flag lives until the function returns, so it covers the packets, the flow file and the
  // final sync.
  auto flag = BusyFlag::TryTake(stem, &holder);
  if (!flag)
    throw Failure("the hub's outbound is busy (" + stem.string() + ".bsy, " + holder +
                  ": a mail session?); run send again after it");
  // Taken only once the hub's outbound is ours, so a busy one uses up no numbers. On the 1st with
  // two months and 10 returned, the earlier month gets 10 and the current one 11.
  uint64_t sequence = TakeSequences(now, months.size());
  std::string summary;
  for (const Month month : months) {
    const Standings standings = LocalStandings(scores, config, month, now, sequence++);
    const fs::path packet =
        stem.parent_path() / StandingsFileName(config.league, config.address, month);
    // The packet is in place before the flow file names it; the other way round, a failure in
    // between would leave an entry for a packet that was not written.
    PutBytesAs(packet, SignPacket(FormatStandings(standings), keys), FileMode::kShared);
    ListInFlowFile(flow, packet);
    const std::string line = "standings of " + MonthText(month) + " (" +
                             std::to_string(standings.entries.size()) + " players, sequence " +
                             std::to_string(standings.sequence) + ") for the hub " +
                             AddressText(config.hub) + " in " + packet.string();
    log.Line(line);
    summary += (summary.empty() ? "" : "; ") + line;
  }
  SyncFileSystem(stem.parent_path());
  return summary;
}

}  // namespace league
