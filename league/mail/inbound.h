#pragma once
// The mailer's inbound as the league takes packets from it, and bad/ where refused
// packets are kept for the sysop. The mailer puts a file into the inbound only once it
// is whole (binkd receives under a temporary name and renames). Only this league's
// packets are touched: "<tag>-...vls" (standings) and "<tag>-...vlt" (tables), tag the
// league's (PacketTag), in any case, perhaps with a number added by a mailer that found
// the name taken ("....vls.1").
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "league/files/address.h"
#include "league/packet/month.h"
#include "platform/files/plain_file.h"

namespace league {

namespace fs = std::filesystem;

inline constexpr std::string_view kStandingsExtension = ".vls";
inline constexpr std::string_view kTableExtension = ".vlt";
inline constexpr std::string_view kBadFolder = "bad";

// Eight hex digits of the league's name: the packets of two leagues never meet.
std::string PacketTag(std::string_view league);
// "<tag>-21-1-101-202612.vls": a board's standings of a month.
std::string StandingsFileName(std::string_view league, const Address& from, Month month);
// "<tag>-21-1-101-1798000100.vlt": the league table of that sequence for one member.
std::string TableFileName(std::string_view league, const Address& to, uint64_t sequence);

// This league's packets of one kind in the inbound, in name order.
std::vector<fs::path> ListInbound(const fs::path& inbound, std::string_view league,
                                  std::string_view extension);

// The bytes of an inbound file: only a plain file (no link is followed, nothing blocks),
// and no more than `limit` bytes of it; Refused otherwise. With what fstat said of the
// file read, so that it is removed later only while it is still that file.
platform::PlainFile ReadPacketFile(const fs::path& path, size_t limit);
std::string ReadBounded(const fs::path& path, size_t limit);
// Removes the file at `path` when it is still the file `read` was (true; true too when
// it is gone). False, and the file left for the next run to look at, when another file
// has taken its name since.
bool RemoveIfUnchanged(const fs::path& path, const platform::FileFacts& read);

// Failure unless bad/ is missing or a trusted folder (trusted_files.h): a run checks it
// before it moves anything there.
void CheckBadFolder();

// Moves the file into the folder bad/ of the door's directory (made when missing, and a
// trusted folder, else Failure) under its own name (".1",
// ".2", ... added when taken): renamed, or copied and removed across file systems. The
// path it got.
fs::path MoveToBad(const fs::path& file);

}  // namespace league
