// varnleague's usage, for --help.
#include "league/front/usage.h"

namespace league {

// The header has to stay included: a const at namespace scope is local to its file unless an
// extern declaration comes first, and main.cpp would not link. The pieces join into one string, so
// each line needs its own \n. The text is kept by hand: the command words, -v and the exit
// statuses repeat what main() tests and returns, so a change there has to be made here too.
const std::string_view kUsage =
    "Usage: varnleague keygen\n"
    "       varnleague [-v] send\n"
    "       varnleague [-v] receive\n"
    "       varnleague [-v] hub\n"
    "       varnleague --help | --version\n"
    "\n"
    "Varnok's league of boards, over the board's FidoNet-style mailer (binkd or\n"
    "another BSO mailer). Run it as the BBS's user in the door's directory, whose\n"
    "VARNLEAG.CFG names the league, this board's address, the hub, the mailer's\n"
    "outbound and inbound, and the key files.\n"
    "\n"
    "  keygen       make this board's key pair (VARNLEAG.KEY, VARNLEAG.PUB)\n"
    "  send         this month's standings, signed, into the outbound for the hub\n"
    "  receive      the newest league table from the inbound: VARNLEAG.SCR, the\n"
    "               bulletin VARNLEAG.BUL and the winners file VARNLEAG.WIN\n"
    "  hub          on the hub: members' standings in, the league table out\n"
    "  -v           print the run's line (what it did) on standard output too\n"
    "  --help, --version  show this text, the version\n"
    "\n"
    "A run that did its work prints nothing but with -v (keygen prints its line);\n"
    "every run's line, and why packets went to bad/, is in VARNLEAG.LOG. Exit\n"
    "status: 0 done, 1 not done (one line on standard error says why), 2 a wrong\n"
    "command line. See varnleague(6).\n";

}  // namespace league
