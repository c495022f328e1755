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

// The bytes of an inbound file: only a plain file (no link is followed), and no more than
// `limit` bytes of it; Refused otherwise.
std::string ReadBounded(const fs::path& path, size_t limit);

// Moves the file into the folder bad/ of the door's directory under its own name (".1",
// ".2", ... added when taken): renamed, or copied and removed across file systems. The
// path it got.
fs::path MoveToBad(const fs::path& file);

}  // namespace league
