/*
 * Puts a board's address, name and public key into the lines its sysop reads or passes on.
 * KeyNextStep chooses by role: the hub is told where its public key goes, a member gets the
 * finished MembersFileLine to hand over.
 */
#include "league/packet/board_keys.h"

namespace league {

std::string KeyFileAbout(const LeagueConfig& config) {
  return "Varnok league key of " + AddressText(config.address) + " (" + config.board +
         "), league " + config.league;
}

std::string MembersFileLine(const Address& board, const PublicKey& key) {
  return AddressText(board) + " " + Hex(key.bytes);
}

std::string KeyNextStep(const LeagueConfig& config, const PublicKey& key) {
  if (config.IsHub())
    return "this board is the league's hub: every member keeps a copy of " +
           config.public_key.string() + " as VARNHUB.PUB, and " + config.members.string() +
           " lists the members' lines";
  return "the hub's members file needs the line: " + MembersFileLine(config.address, key);
}

}  // namespace league
