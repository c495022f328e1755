// varn10's usage, for --help.
#include "game/usage.h"

namespace game {

const std::string_view kUsage =
    "Usage: varn10 CONFIG-PATH [FD | PORT=N] [NOTELNET] [UTF8 | CP437] [ALIAS]\n"
    "       varn10 [CONFIG-PATH] LOCAL\n"
    "       varn10 --help | --version\n"
    "\n"
    "Varnok, the pyramid dice game as a BBS door, started by the BBS for a caller in\n"
    "the door's directory (VARN.SCR, VARN.USR, VARN.WIN, LINTEL.ERR).\n"
    "\n"
    "  CONFIG-PATH  drop-file path (DOOR.SYS, DOOR32.SYS, ...), BBS name, sysop's\n"
    "               first and last name, then 0,max_games_per_day,bulletin_path\n"
    "  FD           the caller is on standard input and output; without it the\n"
    "               drop file's COM port, or the connection DOOR32.SYS names\n"
    "  PORT=N       the caller on the BBS's TCP port N of 127.0.0.1 (socket doors)\n"
    "  /IRQ         the port's interrupt, e.g. /4; *%IRQ% from IRQ (both ignored)\n"
    "  NOTELNET     DOOR32.SYS's connection carries plain bytes, not telnet\n"
    "  UTF8, CP437  what the caller's terminal takes (found out when not given)\n"
    "  ALIAS        the caller known by the drop file's alias where it has one\n"
    "  LOCAL        play at this console with no BBS: the sysop is the only player\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "The words after CONFIG-PATH count in any case. Exit status: 0 after every\n"
    "orderly end, 1 after an error logged in LINTEL.ERR and on standard error.\n"
    "See varn10(6).\n";

}  // namespace game
