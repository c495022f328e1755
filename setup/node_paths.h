#pragma once
// A node's drop file from the pattern the sysop gives (`%N` the node number), and the
// kind of drop file the door takes that path for.
#include <optional>
#include <string>
#include <string_view>

namespace setup {

// The drop files a BBS writes that the door reads, as the door tells them apart by the
// end of the path; kOther stands for the rest (PCBOARD.SYS, CHAIN.TXT, ...).
enum class DropKind { kDoor32Sys, kDoorSys, kDorinfoDef, kGtuserBbs, kOther };

// The kind of a path by the door's own tests on it, in the door's order (the last 12
// characters holding DORINFO, or the path ending in DOOR.SYS, ...); nullopt when the door
// reads no drop file by that name.
std::optional<DropKind> DropKindOf(std::string_view path);
std::string_view DropKindName(DropKind kind);  // "DOOR32.SYS", "DORINFOx.DEF", ...

// The character a DORINFOx.DEF name holds for a node: 1..9, 0 for node 10, a..z for
// nodes 11 to 36; nullopt for any other node.
std::optional<char> DorinfoNodeCharacter(int node);

// The pattern with every `%N` replaced: in a file name holding DORINFO (any case) by the
// node's DORINFOx.DEF character, everywhere else by the node number
// ("/bbs/drop/node%N/DORINFO%N.DEF" gives "/bbs/drop/node10/DORINFO0.DEF" for node 10).
// nullopt when a DORINFO name cannot name the node.
std::optional<std::string> DropFileForNode(std::string_view pattern, int node);

// True when the path names a CHAIN.TXT (by the door's test, the end of the path in any
// case): a kOther drop file that WWIV's recipe takes.
bool NamesChainTxt(std::string_view path);

// True when the pattern holds `%N` at all.
bool HasNodeCode(std::string_view pattern);

}  // namespace setup
