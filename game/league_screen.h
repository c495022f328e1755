#pragma once
// The league's screen, only for a board in a league (a VARNLEAG.CFG in the door's
// directory): after the board's own top list the caller is asked
// " Would you like to view league scores Y/n ? ", and unless the answer is N sees the
// league's top fourteen from VARNLEAG.SCR (player, board, score) under the league's last
// winner from VARNLEAG.WIN, drawn like the board's own list, with a line for the sysop
// saying when the table was made and received. varnleague writes both files; the door
// only reads them. Without VARNLEAG.CFG nothing of this is asked or shown.
#include "game/game_state.h"

namespace game {

// True when the board is in a league.
bool InLeague();
// The question and, unless declined, the screen; nothing when the board is in no league.
void OfferLeagueScores(GameDoor& g);
void ShowLeagueList(GameDoor& g);

}  // namespace game
