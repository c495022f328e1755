#include "platform/line/inherited_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/line/stdio_line.h"

namespace platform {

std::string InheritedLineProblem(int fd) {
  if (fd < 0) return "not a descriptor";
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return "not open";
  struct stat st {};
  if (fstat(fd, &st) != 0) return "not open";
  if (S_ISREG(st.st_mode)) return "a plain file, not a connection";
  if (S_ISDIR(st.st_mode)) return "a directory, not a connection";
  const bool terminal = S_ISCHR(st.st_mode) && isatty(fd);
  if (!S_ISSOCK(st.st_mode) && !S_ISFIFO(st.st_mode) && !terminal) return "not a connection";
  if ((flags & O_ACCMODE) != O_RDWR) return "not open for both reading and writing";
  return {};
}

std::unique_ptr<CallerLine> MakeInheritedLine(int fd) {
  // A terminal gets the standard-I/O line's raw mode; anything else is read and written
  // as it is. Either way the descriptor stays the host's.
  if (isatty(fd)) return MakeStdioLineOn(fd, fd);
  return MakeFdLine(fd, fd);
}

}  // namespace platform
