/*
 * Renders the league's page from the table, the winner and the board's own scores, then replaces
 * the page file as a whole.
 */
#include "league/member/web_page_file.h"

#include "common/basic_error.h"
#include "league/files/failure.h"
#include "league/member/board_files.h"
#include "league/member/local_standings.h"
#include "league/web/board_top_list.h"
#include "league/web/league_page.h"
#include "platform/files/files.h"

namespace league {

void KeepWebPage(const Table& table, const LeagueConfig& config, const common::CivilTime& received,
                 const std::optional<LeagueWinner>& winner) {
  if (config.web.empty()) return;
  // Stands outside the try block, so a score file that cannot be read keeps its own message and is
  // not reported as a page that cannot be written.
  const std::string page = LeaguePageHtml(TableFileOf(table, received), winner, config.board,
                                          BoardTopList(ReadLocalScores()));
  try {
    platform::WriteFileAtomic(platform::ResolveForWrite(config.web.string()), page);
  } catch (const common::BasicError& e) {
    throw Failure("cannot write the league's web page " + config.web.string() + ": " + e.what());
  }
}

}  // namespace league
