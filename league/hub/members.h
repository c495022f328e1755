#pragma once
// The hub's members file (VARNLEAG.MEM, or the configuration's Members): one member
// board per line, its address and its public key (the 64 hex digits of the line
// "varnok-public-key ..." of the board's VARNLEAG.PUB):
//   21:1/101  3b6a27bcceb6a42d62a3a8d02a6f0d73653215771de243a63ac048a18b59da29
// Blank lines and lines starting with "#" or ";" are comments. Only the boards listed
// there are in the league: a packet signed by any other key is refused. The file is read
// only as a plain file of a trusted user that nobody else may write (trusted_files.h).
#include <filesystem>
#include <string_view>

#include "league/files/address.h"
#include "league/packet/keys.h"

namespace league {

// Failure "<file> line N: ..." for a line it cannot take, an address or key twice.
MemberKeys ParseMembersFile(std::string_view text, std::string_view file_name);
MemberKeys ReadMembersFile(const std::filesystem::path& path);

}  // namespace league
