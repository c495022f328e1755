#pragma once
// The league's packets: plain, versioned, bounded text, one field per line, LF line
// ends, signed as a whole (signed_packet.h). Two kinds:
//
//   varnok-league 1                      standings: a board's month, sent to the hub
//   kind standings
//   league Pyramid League
//   from 21:1/101
//   month 2026-12
//   sequence 1798000000
//   sent 2026-12-22 15:00:00
//   board Night Owl
//   entries 2
//   entry 10840 12-22-2026 Test Caller    score, last game date, name (to the line's end)
//   entry 0 12-21-2026 Ann
//
//   varnok-league 1                      table: the league's month, sent by the hub
//   kind table
//   league Pyramid League
//   from 21:1/100
//   month 2026-12
//   sequence 1798000100
//   sent 2026-12-22 16:00:00
//   winner 2026-11 9000 11-30-2026 21:1/102 Bob       or "winner none"
//   boards 2
//   board 21:1/101 Night Owl                address, board name
//   board 21:1/102 Other Place
//   entries 1
//   entry 10840 12-22-2026 21:1/101 Test Caller
//
// The parsers read only bodies whose signature has been checked, and refuse a body
// whole (Refused, with the reason) when any line is out of place or past a bound
// (limits.h). Names have their terminal controls (C0, DEL, and C1 in UTF-8: common's
// WithoutTerminalControls) replaced by "?", as the door does with the control bytes of
// the names it reads from drop files.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"
#include "league/files/address.h"
#include "league/packet/month.h"

namespace league {

inline constexpr int kPacketVersion = 1;

struct StandingsEntry {
  int32_t score = 0;
  std::string date;  // MM-DD-YYYY, in the packet's month
  std::string name;
  bool operator==(const StandingsEntry&) const = default;
};

struct Standings {
  std::string league;
  Address from;
  Month month;
  uint64_t sequence = 0;
  common::CivilTime sent;
  std::string board;  // the sender's short name
  std::vector<StandingsEntry> entries;
  size_t entry_count = 0;  // as read (also when the entries were handed out one by one)
};

// An entry as the parser hands it out: its texts point into the body (or into the
// parser's cleaned copy) and last only for the call.
struct StandingsEntryView {
  int32_t score = 0;
  std::string_view date;
  std::string_view name;
};

struct BoardName {
  Address address;
  std::string name;
  bool operator==(const BoardName&) const = default;
};

struct TableEntry {
  int32_t score = 0;
  std::string date;
  Address board;
  std::string name;
  bool operator==(const TableEntry&) const = default;
};

struct Winner {
  Month month;
  int32_t score = 0;
  std::string date;
  Address board;
  std::string name;
  bool operator==(const Winner&) const = default;
};

struct Table {
  std::string league;
  Address from;
  Month month;
  uint64_t sequence = 0;
  common::CivilTime sent;
  std::optional<Winner> winner;  // of the last closed month
  std::vector<BoardName> boards;
  std::vector<TableEntry> entries;  // ranked
};

// The fields every packet starts with.
struct PacketHeader {
  std::string kind;  // "standings" or "table"
  std::string league;
  Address from;
  Month month;
  uint64_t sequence = 0;
  common::CivilTime sent;
};

std::string FormatStandings(const Standings& s);
std::string FormatTable(const Table& t);
// What a table says apart from its sequence and time: two tables with the same content
// show the same list.
std::string TableContent(const Table& t);

PacketHeader ParseHeader(std::string_view body);
Standings ParseStandings(std::string_view body);
// The same, each entry handed to `each` as it is read instead of kept: the hub's merge
// of a million players never holds them all.
Standings ParseStandings(std::string_view body,
                         const std::function<void(const StandingsEntryView&)>& each);
Table ParseTable(std::string_view body);

// A name as the league keeps it: terminal controls replaced by "?", cut to `limit` bytes.
std::string CleanName(std::string_view name, size_t limit);

}  // namespace league
