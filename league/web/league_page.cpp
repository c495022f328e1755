/*
 * Builds the page front to back in a single string: LeaguePageHtml writes the head, then passes
 * the string to LeagueSection and BoardSection, which append to it in that order. Names, dates and
 * other given texts go through AppendHtmlText, directly or by way of Cell, while fixed markup and
 * the style sheet are appended raw.
 */
#include "league/web/league_page.h"

#include <array>

#include "league/web/html_text.h"
#include "league/web/page_style.h"

namespace league {

namespace {

// What the browser may do with the page: show it with its own style sheet, nothing
// else (no script, no image, font or style fetched, no form sent anywhere).
constexpr std::string_view kContentPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'";

// "2026-12" as "December 2026"; anything else as it stands.
std::string MonthName(std::string_view month) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  const auto digits = [&](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
      if (month[i] < '0' || month[i] > '9') return false;
    return true;
  };
  // The size test must come first, since the tests after it index up to month[6] unchecked.
  if (month.size() == 7 && month[4] == '-' && digits(0, 4) && digits(5, 2)) {
    const int m = (month[5] - '0') * 10 + (month[6] - '0');
    // "2026-12" gives 12 and so kNames[11]; "2026-00" and "2026-13" fail here and are returned
    // unchanged.
    if (m >= 1 && m <= 12)
      return std::string(kNames[static_cast<size_t>(m - 1)]) + " " +
             std::string(month.substr(0, 4));
  }
  return std::string(month);
}

// `kind` is written unescaped, so it must be a fixed class name, one the style sheet knows; only
// the cell's text is escaped.
void Cell(std::string& out, std::string_view kind, std::string_view cp437) {
  out += "<td class=\"";
  out += kind;
  out += "\">";
  AppendHtmlText(out, cp437);
  out += "</td>";
}

void LeagueSection(std::string& out, const LeagueTableFile& table,
                   const std::optional<LeagueWinner>& winner) {
  out += "<section id=\"league\">\n<h1>";
  AppendHtmlText(out, table.league);
  out += "</h1>\n<p class=\"month\">League table of ";
  AppendHtmlText(out, MonthName(table.month));
  out += "</p>\n";
  // The door's words: the placeholder winner when the league has none yet.
  out += "<p class=\"winner\"><span class=\"label\">Last months winner was </span>";
  // The explicit view gives both arms one type without copying the name.
  AppendHtmlText(out, winner ? std::string_view(winner->name) : "No Winner");
  out += "<br><span class=\"label\">with a score of </span>";
  out += std::to_string(winner ? winner->score : 0);
  out += "<span class=\"label\"> points!</span>";
  if (winner) {
    out += " (";
    AppendHtmlText(out, winner->board);
    out += ")";
  }
  out += "</p>\n";
  out +=
      "<table id=\"league-table\">\n<thead><tr><th class=\"rank\">Rank</th><th>Player</th>"
      "<th>Board</th><th class=\"score\">Score</th><th class=\"date\">Last game</th></tr>"
      "</thead>\n<tbody>\n";
  // Rank is just the position in the table: rows are not sorted here, and equal scores get
  // different ranks.
  size_t rank = 0;
  for (const LeagueRow& row : table.rows) {
    out += "<tr>";
    Cell(out, "rank", std::to_string(++rank));
    Cell(out, "name", row.name);
    Cell(out, "board", row.board);
    Cell(out, "score", std::to_string(row.score));
    Cell(out, "date", row.date);
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
  // Follows the closed table because a paragraph may not stand inside one; the header row stays
  // even with no rows.
  if (table.rows.empty()) out += "<p class=\"none\">No games in the league this month yet.</p>\n";
  out += "<p class=\"made\">League table of ";
  AppendHtmlText(out, table.made);
  out += ", received ";
  AppendHtmlText(out, table.received);
  out += "</p>\n</section>\n";
}

// Expects a list already ranked and cut. "Fourteen" in the heading is fixed text and has to change
// together with kBoardTopListLength.
void BoardSection(std::string& out, std::string_view board, const std::vector<TopListRow>& list) {
  out += "<section id=\"board\">\n<h2>";
  AppendHtmlText(out, board);
  out +=
      " - Top Fourteen</h2>\n<table id=\"board-table\">\n<thead><tr><th class=\"rank\">Rank</th>"
      "<th>Player</th><th class=\"score\">Score</th></tr></thead>\n<tbody>\n";
  size_t rank = 0;
  for (const TopListRow& row : list) {
    out += "<tr>";
    Cell(out, "rank", std::to_string(++rank));
    Cell(out, "name", row.name);
    Cell(out, "score", std::to_string(row.score));
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
  if (list.empty()) out += "<p class=\"none\">No games on this board this month yet.</p>\n";
  out += "</section>\n";
}

}  // namespace

std::string LeaguePageHtml(const LeagueTableFile& table, const std::optional<LeagueWinner>& winner,
                           std::string_view board, const std::vector<TopListRow>& top_list) {
  std::string out;
  // Only a first guess to save reallocations: 100 rows reserve 20096 bytes, and a longer page
  // simply grows.
  out.reserve(4096 + table.rows.size() * 160);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  // Stands raw inside a double-quoted attribute, so the policy may contain single quotes only.
  out += kContentPolicy;
  out += "\">\n<meta name=\"generator\" content=\"varnleague\">\n<title>";
  AppendHtmlText(out, table.league);
  out += " - League table of ";
  AppendHtmlText(out, MonthName(table.month));
  out += "</title>\n<style>\n";
  // Not escaped, because browsers do not decode character references inside a style element: the
  // quoted font names would break. The sheet must therefore never contain a closing style tag.
  out += kPageStyle;
  out += "</style>\n</head>\n<body>\n<main>\n";
  LeagueSection(out, table, winner);
  BoardSection(out, board, top_list);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace league
