#pragma once
// The hub's command, run in the hub's door's directory with its VARNLEAG.CFG: members'
// standings in, months closed, the table made and sent out. It returns the line that
// tells how the run went, or throws Failure with the reason it could not run. Refused
// packets are no failure of the run: they are moved to bad/ and logged in VARNLEAG.LOG.
#include <filesystem>
#include <functional>
#include <string>

#include "league/files/config.h"
#include "league/run/event_log.h"
#include "platform/os/clock.h"

namespace league {

// Where a test may step in. `checked`: called with an inbound packet's path once its
// bytes have been read and checked, before they are kept (the file may be swapped there).
struct HubHooks {
  std::function<void(const std::filesystem::path&)> checked;
};

std::string RunHub(const LeagueConfig& config, platform::Clock& clock, EventLog& log,
                   const HubHooks& hooks = {});

}  // namespace league
