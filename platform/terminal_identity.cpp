#include "platform/terminal_identity.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace platform {

namespace {

// The tty_nr field of /proc/self/stat (the controlling terminal's device), 0 when none.
long ControllingDevice() {
  std::ifstream in("/proc/self/stat");
  std::string text;
  if (!std::getline(in, text)) return 0;
  // The command name is in parentheses and may hold blanks; fields follow the last ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 1));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0, tty_nr = 0;
  if (!(fields >> state >> ppid >> pgrp >> session >> tty_nr)) return 0;
  return tty_nr;
}

}  // namespace

bool IsControllingTerminal(int fd) {
  if (fd < 0 || !isatty(fd)) return false;
  const pid_t session = getsid(0);
  if (session > 0 && tcgetsid(fd) == session) return true;
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  const long device = ControllingDevice();
  return device != 0 && static_cast<long>(st.st_rdev) == device;
}

}  // namespace platform
