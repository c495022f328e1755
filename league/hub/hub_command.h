#pragma once
// The hub's command, run in the hub's door's directory with its VARNLEAG.CFG: members'
// standings in, months closed, the table made and sent out. It returns the line that
// tells how the run went, or throws Failure with the reason it could not run. Refused
// packets are no failure of the run: they are moved to bad/ and logged in VARNLEAG.LOG.
#include <string>

#include "league/files/config.h"
#include "league/run/event_log.h"
#include "platform/os/clock.h"

namespace league {

std::string RunHub(const LeagueConfig& config, platform::Clock& clock, EventLog& log);

}  // namespace league
