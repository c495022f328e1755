// The command words that tell the door how its host treats the line and which node it
// runs on: FD over DOOR32.SYS's comm type, TELNETOUT, NODE=.
#include "door/host_words.h"

#include <algorithm>

#include "common/basic_error.h"
#include "common/text.h"
#include "door/draw.h"
#include "door/error_lines.h"
#include "door/exit.h"
#include "door/local_message.h"
#include "door/startup.h"
#include "dropfile/door32_sys.h"

namespace door {

// Only baud_text changes. The comm type stays local, so RefuseLocalDoor32 has to test fossil_mode
// itself to let such a run through.
void TakeFdOverCommType(Door& door) {
  auto& c = door.caller;
  if (door.state.fossil_mode == 1 &&
      c.dropfile_kind == static_cast<int>(dropfile::DropFileKind::Door32Sys) &&
      c.comm_type == dropfile::kCommLocal)
    c.baud_text = c.locked_baud_text;
}

bool TelnetOnOutputOnly(const DoorState& state) {
  return state.command_flags.find("TELNETOUT") != std::string::npos;
}

std::optional<std::string> NodeWord(const DoorState& state) {
  return WordValue(state, "NODE=");
}

std::optional<int> ParseNodeWord(const std::string& word) {
  // Signs, blanks and an empty word are turned away here, so std::stoi below sees nothing but
  // digits.
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // Leading zeros do not count towards the length: "0000012" becomes "12". For "000" the search
  // finds nothing, min takes the word's size, and the empty rest becomes node 0, which the range
  // check refuses.
  const std::string digits = word.substr(std::min(word.find_first_not_of('0'), word.size()));
  // Five digits at most keep std::stoi from overflowing; 99999 still converts and then fails the
  // range check.
  if (digits.size() > 5) return std::nullopt;
  const int node = digits.empty() ? 0 : std::stoi(digits);
  if (node < 1 || node > kMaxNodeWord) return std::nullopt;
  return node;
}

void ApplyNodeWord(Door& door) {
  const auto word = NodeWord(door.state);
  if (!word) return;
  if (const auto node = ParseNodeWord(*word)) {
    // The cast loses nothing, as ParseNodeWord returns at most 32767.
    door.caller.node_number = static_cast<int16_t>(*node);
    return;
  }
  const std::string what = "NODE=" + common::WithoutControlBytes(*word) +
                           ": not a node number from 1 to " + std::to_string(kMaxNodeWord);
  LocalClear(door);
  door.console.Beep();
  LocalText(door, 18, 1, 0x0C, "The command line names no node the door can use:");
  LocalText(door, 19, 1, 0x0C, what);
  WaitSecondsOrKey(door, 3);
  ErrorTrap(door, error_line::kStartup, common::error::kIllegalFunctionCall, what);
}

}  // namespace door
