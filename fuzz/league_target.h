#pragma once
// What the league reads from outside and from its own files: a packet's signature line
// (before anything is verified), the standings and table bodies (a member may send any
// body it signs), VARNLEAG.CFG, the members file, the hub's state, and the files a member
// keeps for its door, and the league's web page made of them. Each reader returns or refuses
// (Refused, Failure); what it returns is written again and reads back the same; the standings read
// entry by entry give exactly the entries read whole.
//
// Input: a byte that picks the reader, then the bytes it reads.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "league/files/config.h"
#include "league/files/failure.h"
#include "league/files/league_files.h"
#include "league/hub/hub_state.h"
#include "league/hub/members.h"
#include "league/packet/packet.h"
#include "league/packet/signed_packet.h"
#include "league/web/league_page.h"

namespace varnok_fuzz::league_target {

inline constexpr size_t kMaxInput = 256 * 1024;

inline void Standings(std::string_view bytes) {
  league::Standings whole;
  try {
    whole = league::ParseStandings(bytes);
  } catch (const league::Refused&) {
    return;
  }
  std::vector<league::StandingsEntry> each;
  const league::Standings counted =
      league::ParseStandings(bytes, [&](const league::StandingsEntryView& e) {
        each.push_back({e.score, std::string(e.date), std::string(e.name)});
      });
  Check(each == whole.entries && counted.entry_count == whole.entries.size(),
        "the standings read entry by entry differ from those read whole");
  const league::Standings again = league::ParseStandings(league::FormatStandings(whole));
  Check(again.entries == whole.entries && again.board == whole.board &&
            again.sequence == whole.sequence && again.from == whole.from,
        "standings written again read back otherwise");
}

inline void Table(std::string_view bytes) {
  league::Table t;
  try {
    t = league::ParseTable(bytes);
  } catch (const league::Refused&) {
    return;
  }
  const league::Table again = league::ParseTable(league::FormatTable(t));
  Check(again.entries == t.entries && again.boards == t.boards && again.winner == t.winner,
        "a table written again reads back otherwise");
}

inline void Signed(std::string_view bytes) {
  const auto parts = league::SplitSignedPacket(bytes);
  if (!parts) return;
  Check(parts->body.size() + 204 == bytes.size() &&
            bytes.substr(0, parts->body.size()) == parts->body,
        "the body is not the packet before its signature line");
  league::SignatureHolds(*parts);
}

inline void HubState(std::string_view bytes) {
  league::HubState s;
  try {
    s = league::ParseHubState(bytes);
  } catch (const league::Failure&) {
    return;
  }
  Check(league::ParseHubState(league::FormatHubState(s)) == s,
        "the hub's state written again reads back otherwise");
}

// The league's web page of a kept table: whatever its names hold, the page has the
// markup of the same table with every text empty.
inline void WebPage(const league::LeagueTableFile& t, const std::vector<league::LeagueWinner>& w) {
  const auto winner = w.empty() ? std::nullopt : std::optional<league::LeagueWinner>(w.front());
  league::LeagueTableFile blank = t;
  blank.league = blank.month = blank.made = blank.received = "";
  for (auto& row : blank.rows) row.date = row.board = row.name = "";
  auto blank_winner = winner;
  if (blank_winner) blank_winner->board = blank_winner->name = "";
  const auto markup = [](const std::string& page) {
    std::string kept;
    for (const char c : page)
      if (c == '<' || c == '>' || c == '"' || c == '\'') kept += c;
    return kept;
  };
  const std::vector<league::TopListRow> list = {{t.league, 1}};
  Check(markup(league::LeaguePageHtml(t, winner, t.month, list)) ==
            markup(league::LeaguePageHtml(blank, blank_winner, "", {{"", 1}})),
        "a name made markup on the league's web page");
}

inline void KeptFiles(std::string_view bytes) {
  const league::LeagueTableFile t = league::ParseTableFile(bytes);
  Check(league::ParseTableFile(league::FormatTableFile(t)) == t,
        "a league table file written again reads back otherwise");
  const auto w = league::ParseWinnersFile(bytes);
  Check(league::ParseWinnersFile(league::FormatWinnersFile(w)) == w,
        "a winners file written again reads back otherwise");
  WebPage(t, w);
}

inline void RunOne(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t which = input.Byte();
  const std::string_view bytes = input.Rest();
  switch (which % 7) {
    case 0:
      Standings(bytes);
      break;
    case 1:
      Table(bytes);
      break;
    case 2:
      Signed(bytes);
      break;
    case 3:
      try {
        league::ParseConfig(bytes);
      } catch (const league::Failure&) {
      }
      break;
    case 4:
      try {
        league::ParseMembersFile(bytes, "VARNLEAG.MEM");
      } catch (const league::Failure&) {
      }
      break;
    case 5:
      HubState(bytes);
      break;
    default:
      KeptFiles(bytes);
      break;
  }
}

}  // namespace varnok_fuzz::league_target
