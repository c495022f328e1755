/*
 * Writes and reads two tab-separated texts, the league table and the list of winners. The readers
 * are lenient: a line with the wrong number of fields, a bad score or an empty name is passed over
 * without a word, and a limit from the caller bounds how many rows are kept.
 */
#include "league/league_files.h"

#include "common/text.h"

namespace league {

namespace {

// Holds no tab, so ParseTableFile sees a single field and passes over it; the reader does not ask
// for this line.
constexpr std::string_view kTableHeading = "Varnok league table";

// The views point into `line`, so the callers copy what they keep before going on to the next
// line.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Digits only, at most 19 of them.
bool Number(std::string_view text, uint64_t& value) {
  // Nineteen nines still fit in 64 bits, so the sum below cannot overflow; twenty digits could.
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

bool Score(std::string_view text, int32_t& score) {
  uint64_t value = 0;
  if (!Number(text, value) || value > 2147483647u) return false;
  score = static_cast<int32_t>(value);
  return true;
}

// Every line of the text; a DOS end-of-file mark ends it.
std::vector<std::string> LinesOf(std::string_view bytes) {
  return common::SplitLines(bytes.substr(0, bytes.find('\x1a')));
}

}  // namespace

// The texts must hold no tab or line break: a tab in a name makes five fields, and the row is
// dropped on reading.
std::string FormatTableFile(const LeagueTableFile& t) {
  std::string out = std::string(kTableHeading) + "\r\nLeague\t" + t.league + "\r\nMonth\t" +
                    t.month + "\r\nSequence\t" + std::to_string(t.sequence) + "\r\nMade\t" +
                    t.made + "\r\nReceived\t" + t.received + "\r\n";
  for (const LeagueRow& r : t.rows)
    out += std::to_string(r.score) + "\t" + r.date + "\t" + r.board + "\t" + r.name + "\r\n";
  return out;
}

LeagueTableFile ParseTableFile(std::string_view bytes, size_t max_rows) {
  LeagueTableFile t;
  for (const std::string& line : LinesOf(bytes)) {
    const std::vector<std::string_view> f = Fields(line);
    if (f.size() == 2) {
      if (f[0] == "League") t.league = f[1];
      if (f[0] == "Month") t.month = f[1];
      if (f[0] == "Made") t.made = f[1];
      if (f[0] == "Received") t.received = f[1];
      // Number may leave a part behind: "12x" fails with 12 already in the sequence, hence the
      // reset to 0.
      if (f[0] == "Sequence" && !Number(f[1], t.sequence)) t.sequence = 0;
      continue;
    }
    LeagueRow r;
    if (f.size() != 4 || !Score(f[0], r.score) || f[3].empty()) continue;
    // Tested after the row has proved good, so bad lines do not use up the limit. With max_rows 10
    // the eleventh good row ends the reading, along with any heading line after it.
    if (t.rows.size() >= max_rows) break;
    r.date = f[1];
    r.board = f[2];
    r.name = f[3];
    t.rows.push_back(std::move(r));
  }
  return t;
}

std::string FormatWinnersFile(const std::vector<LeagueWinner>& winners) {
  std::string out;
  for (const LeagueWinner& w : winners)
    out += w.month + "\t" + std::to_string(w.score) + "\t" + w.date + "\t" + w.board + "\t" +
           w.name + "\r\n";
  return out;
}

std::vector<LeagueWinner> ParseWinnersFile(std::string_view bytes, size_t max) {
  std::vector<LeagueWinner> winners;
  for (const std::string& line : LinesOf(bytes)) {
    if (winners.size() >= max) break;
    const std::vector<std::string_view> f = Fields(line);
    LeagueWinner w;
    // Five fields here against the table's four, as the month stands first and the score second.
    if (f.size() != 5 || !Score(f[1], w.score) || f[4].empty()) continue;
    w.month = f[0];
    w.date = f[2];
    w.board = f[3];
    w.name = f[4];
    winners.push_back(std::move(w));
  }
  return winners;
}

}  // namespace league
