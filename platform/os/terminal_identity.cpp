#include "platform/os/terminal_identity.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// The whole of a /proc file (whose size stat does not tell); empty when unreadable. Plain
// reads: file streams would bring the C++ locale machinery into every session.
std::string ReadProcFile(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[512];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buf, static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

// The tty_nr field of /proc/self/stat (the controlling terminal's device), 0 when none.
// Wider than long: a 32-bit long would cut the device number it is compared with.
long long ControllingDevice() {
  const std::string text = ReadProcFile("/proc/self/stat");
  // The command name is in parentheses and may hold blanks; fields follow the last ')':
  // the state, then the parent, process group, session and terminal numbers.
  const size_t close_paren = text.rfind(')');
  if (close_paren == std::string::npos) return 0;
  const char* at = text.c_str() + close_paren + 1;
  while (*at == ' ') ++at;
  if (*at == '\0') return 0;
  while (*at != '\0' && *at != ' ') ++at;  // the state letter
  long long field = 0;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    errno = 0;
    field = std::strtoll(at, &end, 10);
    if (end == at || errno != 0) return 0;
    at = end;
  }
  return field;
}

}  // namespace

bool IsControllingTerminal(int fd) {
  if (fd < 0 || !isatty(fd)) return false;
  const pid_t session = getsid(0);
  if (session > 0 && tcgetsid(fd) == session) return true;
  // Only the controlling terminal tells its foreground group to a process on its slave
  // side; any other terminal's slave answers ENOTTY (a master answers anyone, so it does
  // not count). This holds where the session is not told: qemu-user, which runs our ARM
  // builds' tests, answers tcgetsid with no session and shows a /proc/self/stat of its
  // own whose terminal is 0.
  int pty_number = 0;
  if (tcgetpgrp(fd) >= 0 && ioctl(fd, TIOCGPTN, &pty_number) != 0) return true;
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  const long long device = ControllingDevice();
  return device != 0 && static_cast<long long>(st.st_rdev) == device;
}

}  // namespace platform
