// varnleague receive: league tables from the mailer's inbound.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "league/files/failure.h"
#include "league/files/limits.h"
#include "league/mail/inbound.h"
#include "league/member/board_files.h"
#include "league/member/member_commands.h"
#include "league/packet/keys.h"
#include "league/packet/open_packet.h"
#include "league/run/run_lock.h"

namespace league {

// Picks the newest valid table out of the inbound in one pass, holding at most one candidate
// besides the one just read. Files are removed only after the winner has been kept, so a run that
// fails earlier leaves the tables it accepted to be read again.
std::string RunReceive(const LeagueConfig& config, platform::Clock& clock, EventLog& log) {
  if (config.IsHub()) return "this board is the hub: varnleague hub keeps its table";
  const auto lock = TakeRunLock(clock);
  const PublicKey hub_key = ReadPublicKeyFile(config.hub_key);
  const common::CivilTime now = clock.Now();
  CheckBadFolder();
  uint64_t kept = KeptTableSequence(config);
  // One past this board's bound (its clock was set back since) holds no newer one back.
  if (kept > SequenceBound(now)) kept = 0;

  std::optional<Table> best;
  // Removed from the inbound once the best one is kept, while each is the file read.
  std::vector<std::pair<fs::path, platform::FileFacts>> taken;
  size_t refused = 0;
  for (const fs::path& file : ListInbound(config.inbound, config.league, kTableExtension)) {
    const std::string name = file.filename().string();
    try {
      const platform::PlainFile read = ReadPacketFile(file, kMaxPacketBytes);
      Table table = OpenTable(read.bytes, hub_key, config, now);
      // Reached only once the table has opened, so a refused file is never on this list; an
      // ignored one is, and leaves the inbound with the rest.
      taken.emplace_back(file, read.facts);
      // The bar rises with each better table: with 100 kept and 105 already found, 103 is ignored,
      // and so is a second 105.
      const uint64_t newest = best ? std::max(best->sequence, kept) : kept;
      if (table.sequence <= newest) {
        log.Line("ignored " + name + ": table " + std::to_string(table.sequence) +
                 " is not newer than " + std::to_string(newest));
        continue;
      }
      best = std::move(table);
    } catch (const Refused& r) {
      // Moved first, so that the log line can say where the packet is now. One refused packet does
      // not stop the others from being read.
      const fs::path moved = MoveToBad(file);
      log.Line("refused " + name + " (now " + moved.string() + "): " + r.what());
      ++refused;
    }
  }
  std::string summary;
  if (best) {
    KeepTable(*best, config, now);
    summary = "took the league table of " + MonthText(best->month) + " (sequence " +
              std::to_string(best->sequence) + ", " + std::to_string(best->entries.size()) +
              " players)";
    log.Line(summary);
  } else {
    summary = "no new league table";
  }
  log.Flush();
  // The facts noted at reading tell whether the name still stands for the same file; a newer table
  // the mailer put there meanwhile stays for the next run.
  for (const auto& [file, facts] : taken)
    if (!RemoveIfUnchanged(file, facts))
      log.Line("left " + file.filename().string() +
               " in the inbound: another file took its name after it was read");
  if (refused > 0) summary += "; " + std::to_string(refused) + " refused (see VARNLEAG.LOG, bad/)";
  return summary;
}

}  // namespace league
