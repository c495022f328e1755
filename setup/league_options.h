#pragma once
// varnok-setup's league options, each the VARNLEAG.CFG setting of its name: --league,
// --address, --board, --hub, --outbound and --inbound. Given together or not at all; the
// board whose --hub is its own --address is the league's hub. Checked, like every value
// of the command line, before anything is written.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "league/files/address.h"

namespace setup {

inline const std::vector<std::string> kLeagueOptions = {"--league", "--address",  "--board",
                                                        "--hub",    "--outbound", "--inbound"};

struct LeagueOptions {
  std::string league;  // code page 437, as VARNLEAG.CFG holds it
  league::Address address;
  std::string board;  // code page 437
  league::Address hub;
  std::string outbound;  // the mailer's folders, full paths
  std::string inbound;
  bool IsHub() const { return address == hub; }
};

// The league options among the command line's values (option name to value); nullopt
// when none is given. Refused with SetupError (one line saying what is wrong).
std::optional<LeagueOptions> ParseLeagueOptions(const std::map<std::string, std::string>& values);

}  // namespace setup
