#pragma once
// varnleague's four commands, run in the door's directory with its VARNLEAG.CFG. Each
// returns the line that tells how the run went, or throws Failure with the reason it
// could not run. Two varnleague runs in one door's directory take turns (the lock
// VARNLEAG.lock).
#include <string>

#include "league/files/config.h"
#include "league/hub/hub_command.h"
#include "league/member/member_commands.h"

namespace league {

// A key pair for this board: SecretKey (0600) and PublicKey, never over existing ones.
std::string RunKeygen(const LeagueConfig& config);

}  // namespace league
