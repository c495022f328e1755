/*
 * Picks the caller's name afresh on each call from flags and caller record.
 */
#include "door/player_name.h"

#include "common/text.h"

namespace door {

std::string PlayerName(const Door& door) {
  const bool alias_asked = door.state.command_flags.find("ALIAS") != std::string::npos;
  // A blank alias falls through to caller_name; any other is returned untrimmed.
  if (alias_asked && !common::Trim(door.caller.alias).empty()) return door.caller.alias;
  return door.caller.caller_name;
}

}  // namespace door
