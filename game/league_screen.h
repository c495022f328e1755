#pragma once
// The league's screen, only for a board in a league (a VARNLEAG.CFG in the door's
// directory): after the board's own top list the caller is asked
// " Would you like to view league scores Y/n ? ", and unless the answer is N sees the
// league's top fourteen from VARNLEAG.SCR (player, board, score) under the league's last
// winner from VARNLEAG.WIN, drawn like the board's own list, under the League name of
// VARNLEAG.CFG, with a line saying when the table was made and received (the caller sees
// it as well as the sysop: it tells how fresh the table is). While the new month's table
// holds nobody, the last closed month's final table (VARNLEAG.FIN) is shown instead,
// under that month's winner (its leader until the league has named the winner), and the
// line says so. The question comes whether or not the caller looked at the board's own
// list. varnleague writes these files; the door only reads them. Without VARNLEAG.CFG
// nothing of this is asked or shown.
#include "game/game_state.h"

namespace game {

// True when the board is in a league.
bool InLeague();
// The question and, unless declined, the screen; nothing when the board is in no league.
void OfferLeagueScores(GameDoor& g);
void ShowLeagueList(GameDoor& g);

}  // namespace game
