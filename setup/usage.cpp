// varnok-setup's usage, for --help.
#include "setup/usage.h"

namespace setup {

// Holds the whole help text as one string, its line breaks included. Several facts in it are typed
// by hand and must change together with the code: the limit of 999 is kMaxNodes, the 3 games a day
// are the default in SetupOptions, and VARN.BUL is the bulletin ParseArguments falls back on. The
// option names must match those ParseArguments accepts; it does not handle --help and --version
// itself, so they have to be dealt with before it is called.
const std::string_view kUsage =
    "Usage: varnok-setup --bbs BBS --nodes N --drop-file PATH --bbs-name NAME\n"
    "       --sysop \"FIRST LAST\" [--games-per-day N] [--bulletin PATH]\n"
    "       [--instructions FILE] [--force] [--league NAME --address\n"
    "       ADDRESS --board NAME --hub ADDRESS --outbound DIR --inbound\n"
    "       DIR] DIRECTORY\n"
    "       varnok-setup --help | --version\n"
    "\n"
    "Makes DIRECTORY ready for the first caller (VARN.ANS, VARN.USR, VARN<N>.CFG),\n"
    "prints the BBS's settings, and never replaces a file that holds data.\n"
    "\n"
    "  --bbs BBS            synchronet, maximus, enigma, mystic, wwiv or other\n"
    "  --nodes N            the BBS's nodes 1 to N (at most 999)\n"
    "  --drop-file PATH     the drop file the BBS writes, %N the node number\n"
    "  --bbs-name NAME      the BBS's name, shown to the callers\n"
    "  --sysop NAME         the sysop's first and last name\n"
    "  --games-per-day N    games a caller may play a day (3)\n"
    "  --bulletin PATH      the top-list bulletin (DIRECTORY/VARN.BUL)\n"
    "  --instructions FILE  the VARN.ANS to copy (the installed one)\n"
    "  --force              replace the VARN<N>.CFG and VARNLEAG.CFG that differ\n"
    "  --league NAME ...    join a league, with five more options (varnok-setup(6))\n"
    "  --help, --version    show this text, the version\n"
    "\n"
    "Exit status: 0 ready, 1 refused or failed (one line says why). varnok-setup(6)\n";

}  // namespace setup
