// varnleague keygen.
#include "league/front/commands.h"
#include "league/packet/keys.h"

namespace league {

std::string RunKeygen(const LeagueConfig& config) {
  const KeyPair keys = GenerateKeyPair();
  const std::string about = "Varnok league key of " + AddressText(config.address) + " (" +
                            config.board + "), league " + config.league;
  WriteKeyFiles(config.secret_key, config.public_key, keys, about);
  return "wrote " + config.secret_key.string() + " (keep it private) and " +
         config.public_key.string() +
         "; the hub's members file needs the line: " + AddressText(config.address) + " " +
         Hex(keys.public_key.bytes);
}

}  // namespace league
