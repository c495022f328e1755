/*
 * Converts the league table and the list of winners between records and tab-separated text. Both
 * parsers draw lines from a LineCursor, split them with Fields and tell a usable line by its
 * number of fields and a valid score, passing over the rest without an error. The fields are views
 * into the caller's bytes until they are copied into a record, so the bytes must outlive the parse
 * but not the result.
 */
#include "league/files/league_files.h"

#include "common/basic_number.h"

namespace league {

namespace {

// Holds no tab, so ParseTableFile sees a single field and passes over it; the heading is not
// checked on reading.
constexpr std::string_view kTableHeading = "Varnok league table";

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // At the last field tab is npos, and substr cuts the oversized length to the end of the line.
    // Two tabs in a row give an empty field, so later fields keep their places.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool Score(std::string_view text, int32_t& score) {
  const auto value = common::DigitsOnly(text, 19);
  // The range is tested before the cast: 2147483647 is taken, 2147483648 is refused and not
  // wrapped to a negative score.
  if (!value || *value > 2147483647u) return false;
  score = static_cast<int32_t>(*value);
  return true;
}

// The lines of a text one at a time (CR LF or LF ends; a DOS end-of-file mark ends the
// text), so that a reader that wants the first lines of a long file reads no more.
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes) : rest_(bytes.substr(0, bytes.find('\x1a'))) {}
  bool Next(std::string_view& line) {
    // A line feed at the very end of the text yields no extra empty line.
    if (rest_.empty()) return false;
    const size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::string FormatTableFileHead(const LeagueTableFile& t) {
  return std::string(kTableHeading) + "\r\nLeague\t" + t.league + "\r\nMonth\t" + t.month +
         "\r\nSequence\t" + std::to_string(t.sequence) + "\r\nMade\t" + t.made + "\r\nReceived\t" +
         t.received + "\r\n";
}

void AppendTableRow(std::string& out, int32_t score, std::string_view date, std::string_view board,
                    std::string_view name) {
  out.append(std::to_string(score)).append(1, '\t').append(date).append(1, '\t');
  out.append(board).append(1, '\t').append(name).append("\r\n");
}

std::string FormatTableFile(const LeagueTableFile& t) {
  std::string out = FormatTableFileHead(t);
  for (const LeagueRow& r : t.rows) AppendTableRow(out, r.score, r.date, r.board, r.name);
  return out;
}

LeagueTableFile ParseTableFile(std::string_view bytes, size_t max_rows) {
  LeagueTableFile t;
  LineCursor lines(bytes);
  for (std::string_view line; lines.Next(line);) {
    const std::vector<std::string_view> f = Fields(line);
    // Two fields make a head line wherever it stands. Unknown names are ignored, and of a repeated
    // name the last value counts.
    if (f.size() == 2) {
      if (f[0] == "League") t.league = f[1];
      if (f[0] == "Month") t.month = f[1];
      if (f[0] == "Made") t.made = f[1];
      if (f[0] == "Received") t.received = f[1];
      if (f[0] == "Sequence") t.sequence = common::DigitsOnly(f[1], 19).value_or(0);
      continue;
    }
    LeagueRow r;
    if (f.size() != 4 || !Score(f[0], r.score) || f[3].empty()) continue;
    // Tested after the row has proved valid, so skipped lines do not use up the limit, and a limit
    // of 0 still reads the head lines before the first row.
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
  LineCursor lines(bytes);
  for (std::string_view line; lines.Next(line);) {
    if (winners.size() >= max) break;
    const std::vector<std::string_view> f = Fields(line);
    LeagueWinner w;
    // The month comes first here, so the score is the second of five fields, not the first of four
    // as in a table row.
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
