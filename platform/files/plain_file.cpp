/*
 * Opens files by name and accepts them only when the open descriptor turns out to be a regular
 * file. Reading and appending share one route: OpenNoBlock gets the descriptor, FailOpen turns a
 * failed open into a problem kind, and PlainFacts checks the type before a byte is moved. Type and
 * size come from fstat on that descriptor, so a name swapped after the open changes nothing.
 * Failures leave through Fail, which pairs the problem kind with the number derived from an errno
 * value. No state is kept between calls.
 */
#include "platform/files/plain_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/files/descriptor.h"
#include "platform/files/files.h"

namespace platform {

namespace {

namespace err = common::error;

FileFacts FactsOf(const struct stat& st) {
  FileFacts f;
  f.device = static_cast<uint64_t>(st.st_dev);
  f.inode = static_cast<uint64_t>(st.st_ino);
  f.owner = st.st_uid;
  f.group = st.st_gid;
  f.mode = st.st_mode;
  f.links = static_cast<uint64_t>(st.st_nlink);
  f.size = static_cast<int64_t>(st.st_size);
  f.modified = static_cast<int64_t>(st.st_mtime);
  return f;
}

[[noreturn]] void Fail(PlainFileProblem problem, int errno_value, const std::string& what) {
  throw PlainFileError(problem, ErrorNumberFromErrno(errno_value), what);
}

// Sorts a failed open into a problem kind. The lstat calls look at the name again only to choose
// the message, as nothing was opened; errno_value arrives by value, so they cannot overwrite the
// cause reported at the end.
[[noreturn]] void FailOpen(int errno_value, const fs::path& path) {
  if (errno_value == ELOOP)
    Fail(PlainFileProblem::kLink, EACCES, path.string() + " is a symbolic link");
  if (errno_value == ENOENT) Fail(PlainFileProblem::kMissing, ENOENT, "no file " + path.string());
  // A link that O_CREAT in a shared folder refuses another way, a FIFO nobody reads, a
  // device without its hardware: the name is no plain file.
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    Fail(PlainFileProblem::kLink, EACCES, path.string() + " is a symbolic link");
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    Fail(PlainFileProblem::kNotPlain, EACCES,
         path.string() + " is not a plain file (" + KindOfFile(st.st_mode) + ")");
  Fail(PlainFileProblem::kUnreadable, errno_value,
       "cannot open " + path.string() + ": " + std::strerror(errno_value));
}

int OpenNoBlock(const fs::path& path, int flags, bool follow_link) {
  // Without O_NONBLOCK, opening a FIFO would wait for its other end; O_NOCTTY keeps a terminal
  // named here from becoming the controlling one.
  const int all = flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  for (;;) {
    const int fd = open(path.c_str(), all, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

FileFacts PlainFacts(int fd, const fs::path& path) {
  struct stat st {};
  if (fstat(fd, &st) != 0)
    Fail(PlainFileProblem::kUnreadable, errno,
         "cannot look at " + path.string() + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    Fail(PlainFileProblem::kNotPlain, EACCES,
         path.string() + " is not a plain file (" + KindOfFile(st.st_mode) + ")");
  return FactsOf(st);
}

}  // namespace

std::string KindOfFile(mode_t mode) {
  if (S_ISREG(mode)) return "a plain file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

// Any lstat failure gives nullopt, an unsearchable directory as well as a missing name.
std::optional<FileFacts> FactsOfName(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FactsOf(st);
}

PlainFile ReadPlainFile(const fs::path& path, size_t limit, PlainFileOptions options) {
  Descriptor fd(OpenNoBlock(path, O_RDONLY, options.follow_link));
  if (fd.get() < 0) FailOpen(errno, path);
  PlainFile file;
  file.facts = PlainFacts(fd.get(), path);
  const auto too_large = [&] {
    Fail(PlainFileProblem::kTooLarge, EFBIG,
         path.string() + " is larger than " + std::to_string(limit) + " bytes");
  };
  // Refuses by the reported size before reading; the check after the loop catches a file that
  // reported less than it delivers.
  if (!options.cut_at_limit && static_cast<uint64_t>(file.facts.size) > limit) too_large();
  // Room for the size it has (files of /proc say 0), and a byte more to see one that grows.
  const size_t wanted = options.cut_at_limit ? limit : limit + 1;
  std::string& bytes = file.bytes;
  // With limit 10000, a 40-byte file gets 41 bytes of room: one read fills 40, the next returns 0
  // and ends the loop. A file reporting 0 starts at 1 byte, then grows to 4096, 8192 and 10001.
  bytes.resize(std::min(wanted, static_cast<size_t>(std::max<int64_t>(file.facts.size, 0)) + 1));
  size_t done = 0;
  while (done < wanted) {
    // Growing a full buffer first keeps the read length above zero, so a result of 0 can only mean
    // end of file.
    if (done == bytes.size())
      bytes.resize(std::min(wanted, std::max<size_t>(bytes.size() * 2, 4096)));
    const ssize_t n = read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      Fail(PlainFileProblem::kUnreadable, errno,
           "cannot read " + path.string() + ": " + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  // Reached with done above limit only when not cutting, since wanted is then limit + 1.
  if (done > limit) too_large();
  bytes.resize(done);
  return file;
}

std::optional<PlainFile> ReadPlainFileIfThere(const fs::path& path, size_t limit,
                                              PlainFileOptions options) {
  try {
    return ReadPlainFile(path, limit, options);
  } catch (const PlainFileError& e) {
    // Links, other file kinds and oversized files still throw, so nullopt is not mistaken for
    // them.
    if (e.problem() == PlainFileProblem::kMissing) return std::nullopt;
    throw;
  }
}

void AppendToPlainFile(const fs::path& path, std::string_view bytes) {
  Descriptor fd(OpenNoBlock(path, O_WRONLY | O_APPEND | O_CREAT, false));
  if (fd.get() < 0) FailOpen(errno, path);
  // The size before the first write is the point a failed append is cut back to.
  const FileFacts before = PlainFacts(fd.get(), path);
  // The errno value is passed in, so ftruncate cannot replace it before the message is built.
  const auto undo_and_fail = [&](int errno_value, const char* what) {
    (void)!ftruncate(fd.get(), static_cast<off_t>(before.size));
    Fail(PlainFileProblem::kUnreadable, errno_value,
         std::string(what) + " " + path.string() + ": " + std::strerror(errno_value));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      // Zero bytes written sets no errno, and trying again could loop forever, so it counts as an
      // I/O error.
      undo_and_fail(EIO, "cannot write");
    } else if (errno != EINTR) {
      undo_and_fail(errno, "cannot write");
    }
  }
  // EINVAL means the file does not support syncing, which is no reason to undo a completed write.
  if (fsync(fd.get()) != 0 && errno != EINVAL) undo_and_fail(errno, "cannot flush");
  if (!fd.CloseChecked())
    Fail(PlainFileProblem::kUnreadable, errno,
         "cannot close " + path.string() + ": " + std::strerror(errno));
}

}  // namespace platform
