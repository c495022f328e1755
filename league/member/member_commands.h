#pragma once
// A member board's two commands, run in the door's directory with its VARNLEAG.CFG. Each
// returns the line that tells how the run went, or throws Failure with the reason it
// could not run. Refused packets are no failure of the run: they are moved to bad/ and
// logged in VARNLEAG.LOG.
#include <string>

#include "league/files/config.h"
#include "league/run/event_log.h"
#include "platform/os/clock.h"

namespace league {

// This board's standings of the months it reports, signed, into the outbound for the hub.
std::string RunSend(const LeagueConfig& config, platform::Clock& clock, EventLog& log);
// League tables from the inbound: the newest whose signature holds is kept.
std::string RunReceive(const LeagueConfig& config, platform::Clock& clock, EventLog& log);

}  // namespace league
