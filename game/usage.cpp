// varn10's usage and version answers.
#include "game/usage.h"

#include "common/usage.h"

namespace game {

const std::string_view kUsage =
    "Usage: varn10 CONFIG-PATH [FD] [/IRQ | *%IRQ%]\n"
    "       varn10 [CONFIG-PATH] LOCAL\n"
    "       varn10 --help | --version\n"
    "\n"
    "Varnok, the pyramid dice game as a BBS door. The BBS starts it for a caller in\n"
    "the door's directory, which holds VARN.SCR, VARN.USR, VARN.WIN and LINTEL.ERR.\n"
    "\n"
    "  CONFIG-PATH  the door's configuration file: drop-file path, BBS name, sysop's\n"
    "               first and last name, then 0,max_games_per_day,bulletin_path\n"
    "  FD           the caller is on standard input and output (how Linux BBSes\n"
    "               start doors); without it the door drives the drop file's COM\n"
    "               port, /dev/ttyS0 to /dev/ttyS3 or VARNOK_COM1 to VARNOK_COM4\n"
    "  /IRQ         the port's interrupt number, e.g. /4; *%IRQ% takes it from IRQ\n"
    "               (accepted and ignored: the kernel drives the port)\n"
    "  LOCAL        play at this console with no BBS: the sysop is the only player\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "The words after CONFIG-PATH count in any case. Exit status: 0 after every\n"
    "orderly end, 1 after an error shown as ERROR! and logged in LINTEL.ERR.\n"
    "See varn10(6).\n";

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::ostream& out) {
  return common::AnswerHelpOrVersion(argc, argv, "varn10", kUsage, out);
}

}  // namespace game
