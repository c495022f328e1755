#pragma once
// A board's key pair as `varnleague keygen` and varnok-setup make it, and what its sysop
// does with it next: a member sends the hub its members-file line; the hub sends every
// member its public key, which they keep as VARNHUB.PUB (the hub's own line in its
// members file would be ignored, since the hub signs with this very key).
#include <string>

#include "league/files/config.h"
#include "league/packet/keys.h"

namespace league {

// The comment line of the board's key files: whose key it is.
std::string KeyFileAbout(const LeagueConfig& config);

// "21:1/101 3b6a27bc...": the board's line of the hub's members file.
std::string MembersFileLine(const Address& board, const PublicKey& key);

// What to do with the key, in one line: on a member "the hub's members file needs the
// line: <line>", on the hub where its public key goes.
std::string KeyNextStep(const LeagueConfig& config, const PublicKey& key);

}  // namespace league
