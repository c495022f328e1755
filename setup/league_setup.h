#pragma once
// varnok-setup's league part, for a board that joins a league (or is its hub): its
// VARNLEAG.CFG in the door's directory (never over a differing one without --force), its
// key pair made when it has none (as `varnleague keygen` makes it), and printed, what
// the sysop does next: the members-file line for the hub (on the hub: where its public
// key goes), the binkd configuration, and the cron and timer lines of the league's runs.
#include <string>
#include <vector>

#include "league/packet/keys.h"
#include "setup/door_directory.h"
#include "setup/installed_paths.h"
#include "setup/setup_options.h"

namespace setup {

// VARNLEAG.CFG as this run writes it, CR LF lines; on the hub with "Flavour hold": its
// mailer keeps the tables until each member polls.
std::string LeagueConfigText(const LeagueOptions& league);

struct LeagueFiles {
  std::vector<FileOutcome> files;  // VARNLEAG.CFG, VARNLEAG.KEY, VARNLEAG.PUB
  bool config_kept = false;        // a differing VARNLEAG.CFG stays: nothing else was done
  league::PublicKey key;           // the board's public key
};

// VARNLEAG.CFG, then the keys: made when neither key file is there; the public key file
// made again from the secret one when only that is there; kept when both are. A public
// key without its secret key is refused (SetupError): the board could not sign.
LeagueFiles MakeLeagueFiles(const SetupOptions& options);

// binkd's configuration for the board, as README's "Joining a league" and "Running a
// hub" show it, filled in; what only the sysop knows in capitals (the hub's host, the
// session passwords, the town).
std::string BinkdConfiguration(const SetupOptions& options);

// The steps after the set-up, as text for standard output.
std::string LeagueSteps(const SetupOptions& options, const LeagueFiles& files,
                        const InstalledPaths& paths);

}  // namespace setup
