#pragma once
// varnleague's four commands, run in the door's directory with its VARNLEAG.CFG. Each
// returns the line that tells how the run went, or throws Failure with the reason it
// could not run. Refused packets are no failure of the run: they are moved to bad/ and
// logged in VARNLEAG.LOG. Two varnleague runs in one door's directory take turns (the
// lock VARNLEAG.lock).
#include <string>

#include "league/config.h"
#include "league/event_log.h"
#include "platform/os/clock.h"

namespace league {

// A key pair for this board: SecretKey (0600) and PublicKey, never over existing ones.
std::string RunKeygen(const LeagueConfig& config);
// This board's standings of the months it reports, signed, into the outbound for the hub.
std::string RunSend(const LeagueConfig& config, platform::Clock& clock, EventLog& log);
// League tables from the inbound: the newest whose signature holds is kept.
std::string RunReceive(const LeagueConfig& config, platform::Clock& clock, EventLog& log);
// On the hub: members' standings in, months closed, the table made and sent out.
std::string RunHub(const LeagueConfig& config, platform::Clock& clock, EventLog& log);

}  // namespace league
