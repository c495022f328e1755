// The top-list bulletin the BBS shows its callers: last month's winner and the whole
// current ranking, as ANSI text.
#include <string>

#include "common/basic_error.h"
#include "common/score_file.h"
#include "game/data_file_access.h"
#include "game/data_files.h"
#include "platform/files/files.h"

namespace game {

namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kNameWidth = 20;
constexpr size_t kLinesOfEntries = 15;

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}
std::string Rule() {
  return Blanks(14) + kEsc + "[0;37m" + std::string(50, '\xc4');
}
const std::string kMagenta = std::string(1, kEsc) + "[0;35;1m";
const std::string kCyan = std::string(1, kEsc) + "[50;36m";

}  // namespace

std::string BulletinText(std::vector<ScoreTableEntry>& table, const std::string& winner_name,
                         const std::string& winner_score_text) {
  std::vector<std::string> lines;
  lines.push_back(std::string(1, kEsc) + "[2J");
  lines.push_back(Blanks(32) + kMagenta + "Varnok");
  lines.push_back(Rule());
  lines.push_back(Blanks(22) + kMagenta + "Last months winner was " + kCyan + winner_name);
  lines.push_back(Blanks(24) + kMagenta + "with a score of " + kCyan + winner_score_text + " " +
                  kMagenta + "points!");
  lines.push_back(Rule());
  for (auto& entry : table) {
    if (entry.name.size() < kNameWidth) entry.name.append(kNameWidth - entry.name.size(), ' ');
    if (entry.score < 0) entry.score = 0;
    entry.score_text = common::ScoreText(entry.score);
    lines.push_back(Blanks(15) + kMagenta + entry.name + Blanks(20) + kCyan + entry.score_text);
  }
  for (size_t n = table.size(); n < kLinesOfEntries; ++n) lines.emplace_back();

  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

namespace data_files {

void WriteBulletinFile(GameDoor& g) {
  if (g.bulletin_path.empty()) return;  // no bulletin configured
  // The file name follows the last backslash or slash; the directory must exist.
  const size_t slash = g.bulletin_path.find_last_of("\\/");
  const std::string file_name =
      slash == std::string::npos ? g.bulletin_path : g.bulletin_path.substr(slash + 1);
  if (file_name.empty() || file_name.back() == ':')
    throw common::BasicError(common::error::kBadFileName, "no file name: " + g.bulletin_path);
  // Written by path: the door's current directory never changes.
  const auto path = platform::ResolveForWrite(g.bulletin_path);
  platform::WriteFileAtomic(
      path, BulletinText(g.score_table, g.last_winner_name, g.last_winner_score_text));
}

}  // namespace data_files

void WriteBulletin(GameDoor& g) {
  data_files::OrTrap(g, data_line::kBulletin, [&] { data_files::WriteBulletinFile(g); });
}

}  // namespace game
