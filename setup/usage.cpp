// varnok-setup's usage, for --help.
#include "setup/usage.h"

namespace setup {

const std::string_view kUsage =
    "Usage: varnok-setup --bbs BBS --nodes N --drop-file PATH --bbs-name NAME\n"
    "       --sysop \"FIRST LAST\" [--games-per-day N] [--bulletin PATH]\n"
    "       [--instructions FILE] [--force] DIRECTORY\n"
    "       varnok-setup --help | --version\n"
    "\n"
    "Makes DIRECTORY ready for Varnok's first caller: VARN.ANS, today's day log\n"
    "VARN.USR, and VARN1.CFG to VARN<N>.CFG for the nodes; then prints the BBS's\n"
    "settings. Files that hold data are never replaced: run it again at will.\n"
    "\n"
    "  --bbs BBS            synchronet, maximus, enigma, mystic, wwiv or other\n"
    "  --nodes N            the BBS's nodes 1 to N (at most 999)\n"
    "  --drop-file PATH     the drop file the BBS writes, %N the node number\n"
    "  --bbs-name NAME      the BBS's name, shown to the callers\n"
    "  --sysop NAME         the sysop's first and last name\n"
    "  --games-per-day N    games a caller may play a day (3)\n"
    "  --bulletin PATH      the top-list bulletin (DIRECTORY/VARN.BUL)\n"
    "  --instructions FILE  the VARN.ANS to copy (the installed one)\n"
    "  --force              replace the VARN<N>.CFG files that differ\n"
    "  --help, --version    show this text, the version\n"
    "\n"
    "Exit status: 0 when the directory is ready, 1 when refused (one line says\n"
    "why) or a file could not be made. See varnok-setup(6).\n";

}  // namespace setup
