// varnkill's usage, for --help.
#include "maint/usage.h"

namespace maint {

// main hands this text to AnswerHelpOrVersion before it makes a clock or console, so asking for
// help touches no game file. The three days and the tenth repeat kDecayAge and kDecayFactor in
// maint/maintenance.cpp; a change to either constant has to be made here by hand as well.
const std::string_view kUsage =
    "Usage: varnkill\n"
    "       varnkill --help | --version\n"
    "\n"
    "Varnok's daily maintenance. Run it once a day, shortly after midnight, as the\n"
    "BBS's user in the door's directory. On the 1st of a month the month's best\n"
    "player becomes the winner (VARN.WIN) and the score file VARN.SCR is deleted;\n"
    "on other days players idle for three days or more lose a tenth of their score.\n"
    "VARN.BAK keeps the file it replaced. It takes the door's lock, so callers may\n"
    "be playing.\n"
    "\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 when the work is done or there was nothing to do, 1 when a file\n"
    "could not be read or written. Daily from cron or from the systemd user timer\n"
    "varnkill@DIR.timer, DIR the door's directory escaped by systemd-escape --path.\n"
    "See varnkill(6).\n";

}  // namespace maint
