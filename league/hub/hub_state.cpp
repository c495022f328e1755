/*
 * Turns the hub's state into tab-separated text and reads it back. FormatHubState puts the version
 * line first, then a line per item, with no "closed" line while no month is closed. ParseHubState
 * wants that version line exactly, then picks a branch by a line's first field and its number of
 * fields. The first line it cannot take ends it with a Failure, so a caller gets the whole state
 * or none of it.
 */
#include "league/hub/hub_state.h"

#include "common/basic_number.h"
#include "common/text.h"
#include "league/files/failure.h"

namespace league {

namespace {

// Empty fields are kept, and the parser's field counts rest on that: the table line of a state
// without a digest ends in a tab and still gives three fields, the last one empty.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

std::string FormatHubState(const HubState& s) {
  std::string out = "varnok-hub-state\t1\n";
  out += "table\t" + std::to_string(s.table_sequence) + "\t" + s.table_digest + "\n";
  if (s.closed) out += "closed\t" + MonthText(*s.closed) + "\n";
  for (const HubWinner& hw : s.winners) {
    const Winner& w = hw.winner;
    out += "winner\t" + MonthText(w.month) + "\t" + std::to_string(w.score) + "\t" + w.date + "\t" +
           AddressText(w.board) + "\t" + hw.board_name + "\t" + w.name + "\n";
  }
  for (const auto& [address, sequence] : s.listed)
    out += "listed\t" + AddressText(address) + "\t" + std::to_string(sequence) + "\n";
  for (const auto& [address, sequence] : s.linking)
    out += "linking\t" + AddressText(address) + "\t" + std::to_string(sequence) + "\n";
  return out;
}

HubState ParseHubState(std::string_view text) {
  HubState s;
  const std::vector<std::string> lines = common::SplitLines(text);
  if (lines.empty() || lines[0] != "varnok-hub-state\t1")
    throw Failure("VARNHUB/STATE is not the hub's state file (version 1)");
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    const auto bad = [&] {
      throw Failure("VARNHUB/STATE line " + std::to_string(i + 1) + " is damaged");
    };
    // The hub writes no terminal control into its state (names are cleaned): one there
    // is damage.
    for (const std::string& field : f)
      if (common::HoldsTerminalControl(field)) bad();
    if (f[0] == "table" && f.size() == 3) {
      const auto sequence = common::DigitsOnly(f[1], 19);
      if (!sequence) bad();
      s.table_sequence = *sequence;
      s.table_digest = f[2];
      if (!s.table_digest.empty() &&
          (s.table_digest.size() != 64 ||
           s.table_digest.find_first_not_of("0123456789abcdef") != std::string::npos))
        bad();
    } else if (f[0] == "closed" && f.size() == 2) {
      s.closed = ParseMonth(f[1]);
      if (!s.closed) bad();
    } else if (f[0] == "winner" && f.size() == 7) {
      HubWinner hw;
      const auto month = ParseMonth(f[1]);
      const auto score = common::DigitsOnly(f[2], 19);
      const auto board = ParseAddress(f[4]);
      // The bound is the largest int32_t and is tested before the cast below: 2147483648 is
      // damage, not a negative score.
      if (!month || !score || *score > 2147483647u || !board) bad();
      hw.winner = {*month, static_cast<int32_t>(*score), f[3], *board, f[6]};
      hw.board_name = f[5];
      s.winners.push_back(std::move(hw));
    } else if ((f[0] == "listed" || f[0] == "linking") && f.size() == 3) {
      // A repeated address is not damage: the later line's sequence replaces the earlier one.
      const auto address = ParseAddress(f[1]);
      const auto sequence = common::DigitsOnly(f[2], 19);
      if (!address || !sequence) bad();
      (f[0] == "listed" ? s.listed : s.linking)[*address] = *sequence;
    } else {
      bad();
    }
  }
  return s;
}

}  // namespace league
