// varn10's usage, for --help.
#include "game/usage.h"

namespace game {

// Including game/usage.h first matters: a const at namespace scope is private to its file unless
// an extern declaration comes before it. The adjacent literals join into one text of 23 lines,
// which leaves a row for the prompt on a 24-line terminal, so an added line costs that room. The
// text ends with its own line feed, and the view refers to a literal, so it stays valid for the
// whole run.
const std::string_view kUsage =
    "Usage: varn10 CONFIG-PATH [FD | PORT=N] [NOTELNET | TELNETOUT] [UTF8 | CP437]\n"
    "              [ALIAS] [NODE=N]\n"
    "       varn10 [CONFIG-PATH] LOCAL\n"
    "       varn10 --help | --version\n"
    "\n"
    "Varnok, the pyramid dice game as a BBS door, started by the BBS for a caller in\n"
    "the door's directory (VARN.SCR, VARN.USR, VARN.WIN, LINTEL.ERR).\n"
    "\n"
    "  CONFIG-PATH  drop-file path (DOOR.SYS, ...), BBS, sysop's names, game fields\n"
    "  FD           the caller on standard I/O, whatever the drop file's line says\n"
    "  PORT=N       the caller on the BBS's TCP port N of 127.0.0.1 (socket doors)\n"
    "  /IRQ         the port's interrupt, e.g. /4; *%IRQ% from IRQ (both ignored)\n"
    "  NOTELNET     DOOR32.SYS's connection carries plain bytes, not telnet\n"
    "  TELNETOUT    telnet on the door's output only: a 255 sent as IAC IAC\n"
    "  UTF8, CP437  what the caller's terminal takes (found out when not given)\n"
    "  ALIAS        the caller known by the drop file's alias where it has one\n"
    "  NODE=N       the node is N, whatever the drop file says\n"
    "  LOCAL        play at this console with no BBS: the sysop is the only player\n"
    "  --help, --version  show this text, the version\n"
    "\n"
    "The words after CONFIG-PATH count in any case. Exit status: 0 after every\n"
    "orderly end, 1 after an error logged in LINTEL.ERR and on standard error.\n"
    "See varn10(6).\n";

}  // namespace game
