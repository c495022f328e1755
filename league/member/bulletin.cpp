/*
 * Builds the bulletin's whole screen as one string: the title, last month's winner between two
 * rules, the player rows and a footer. Rows are taken in the order the table holds them, so the
 * ranking must be done before.
 */
#include "league/member/bulletin.h"

#include "common/basic_number.h"
#include "common/score_file.h"
#include "league/files/limits.h"

namespace league {

namespace {

const std::string kEsc = "\x1b";
const std::string kRule(50, '\xc4');

// Text at or over the width comes back uncut, so a longer name pushes the later columns to the
// right.
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Gives only the spaces to put before the text: a title of 30 bytes in 80 gets (80 - 30) / 2 = 25,
// a wider one none.
std::string Centred(const std::string& text, size_t width) {
  return std::string(text.size() < width ? (width - text.size()) / 2 : 0, ' ');
}

}  // namespace

std::string LeagueBulletinText(const LeagueTableFile& table,
                               const std::optional<LeagueWinner>& winner) {
  const std::string title = table.league + " - League Standings";
  std::string out = kEsc + "[2J\r\n";
  out += Centred(title, 80) + kEsc + "[0;35;1m" + title + "\r\n";
  out += std::string(14, ' ') + kEsc + "[0;37m" + kRule + "\r\n";
  const std::string name = winner ? winner->name + " (" + winner->board + ")" : "No Winner";
  const std::string score = common::NumberText(winner ? winner->score : 0);
  out += std::string(22, ' ') + kEsc + "[0;35;1mLast months winner was " + kEsc + "[50;36m" + name +
         "\r\n";
  out += std::string(24, ' ') + kEsc + "[0;35;1mwith a score of " + kEsc + "[50;36m" + score + " " +
         kEsc + "[0;35;1mpoints!\r\n";
  out += std::string(14, ' ') + kEsc + "[0;37m" + kRule + "\r\n";
  size_t shown = 0;
  for (const LeagueRow& row : table.rows) {
    if (shown++ == kBulletinEntries) break;
    out += std::string(11, ' ') + kEsc + "[0;35;1m" + Padded(row.name, 25) + kEsc + "[0;36m" +
           Padded(row.board, 21) + kEsc + "[50;36m" + common::ScoreText(row.score) + "\r\n";
  }
  // Fills a short table up to 15 lines so that the footer keeps its height: 4 rows add 11 empty
  // lines.
  for (; shown < 15; ++shown) out += "\r\n";
  out +=
      std::string(14, ' ') + kEsc + "[0;37mTable of " + table.made + " (" + table.month + ")\r\n";
  return out;
}

}  // namespace league
