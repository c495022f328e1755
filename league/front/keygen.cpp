// varnleague keygen.
#include "league/front/commands.h"
#include "league/packet/board_keys.h"
#include "league/packet/keys.h"

namespace league {

// The line is built only after WriteKeyFiles returns, so a throw there announces no key; of the
// pair, only the public half goes into it.
std::string RunKeygen(const LeagueConfig& config) {
  const KeyPair keys = GenerateKeyPair();
  WriteKeyFiles(config.secret_key, config.public_key, keys, KeyFileAbout(config));
  return "wrote " + config.secret_key.string() + " (keep it private) and " +
         config.public_key.string() + "; " + KeyNextStep(config, keys.public_key);
}

}  // namespace league
