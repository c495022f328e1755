/*
 * Compares descriptors through fstat and sends single lines to syslog.
 */
#include "platform/os/error_channels.h"

#include <sys/stat.h>
#include <syslog.h>

#include <string>

namespace platform {

bool IsSameFile(int fd_a, int fd_b) {
  if (fd_a < 0 || fd_b < 0) return false;
  struct stat a {};
  struct stat b {};
  if (fstat(fd_a, &a) != 0 || fstat(fd_b, &b) != 0) return false;
  // Inode numbers are unique only within one device, so both must match.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void LogToSystemLog(std::string_view program, std::string_view line) {
  const std::string ident(program);
  const std::string text(line);
  // openlog may keep the pointer itself, so ident must outlive the syslog call.
  openlog(ident.c_str(), LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%s", text.c_str());
  closelog();
}

}  // namespace platform
