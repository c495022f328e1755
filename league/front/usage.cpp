// varnleague's usage, for --help.
#include "league/front/usage.h"

namespace league {

const std::string_view kUsage =
    "Usage: varnleague keygen\n"
    "       varnleague send\n"
    "       varnleague receive\n"
    "       varnleague hub\n"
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
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Refused packets go to bad/, with the reason in VARNLEAG.LOG. Exit status: 0\n"
    "when the run did its work, 1 with a one-line reason when it could not, 2 for\n"
    "a wrong command line. See varnleague(6).\n";

}  // namespace league
