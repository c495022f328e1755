#pragma once
// What the command line says about the host beyond the start-up's own words: the caller
// on standard I/O whatever DOOR32.SYS's comm type says (FD), telnet on the door's output
// only (TELNETOUT), and the node for drop files that name none (NODE=<n>).
#include <optional>
#include <string>

#include "door/door.h"

namespace door {

// The highest node NODE= may name (the caller record holds an INTEGER).
inline constexpr int kMaxNodeWord = 32767;

// With FD the caller is on standard input and output, whatever the drop file says of the
// line: a DOOR32.SYS of comm type 0 (local), which WWIV writes for every caller on Linux,
// makes no local run then; its speed is line 3's. Run before the normalisation.
void TakeFdOverCommType(Door& door);

// TELNETOUT among the flags: the door's output goes out telnet-escaped (a 255 as IAC
// IAC) and the caller's input is taken as it comes, on any line. For a host that has
// decoded the caller's telnet but passes the door's bytes on as they are (Mystic).
bool TelnetOnOutputOnly(const DoorState& state);

// The word after NODE= among the flags, as it stands; nullopt without the word.
std::optional<std::string> NodeWord(const DoorState& state);
// The node NODE= names: decimal digits, 1 to kMaxNodeWord; nullopt for anything else.
std::optional<int> ParseNodeWord(const std::string& word);
// NODE=<n>: the node number is n, whatever the drop file says (DORINFO1.DEF and CHAIN.TXT,
// as WWIV writes them, make every node node 1). A word that names no node is shown on
// the local screen and trapped (5, "Illegal Function Call", the start-up's line).
void ApplyNodeWord(Door& door);

}  // namespace door
