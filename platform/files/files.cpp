#include "platform/files/files.h"
#include "platform/files/descriptor.h"
#include "platform/os/owners.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

// Files over 2 GiB, and directories whose entries have 64-bit numbers or offsets (readdir
// fails on them otherwise), need the 64-bit file interface: on a 32-bit machine the build
// gives -D_FILE_OFFSET_BITS=64 (see the top CMakeLists.txt).
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8,
              "off_t and ino_t must be 64 bits wide (-D_FILE_OFFSET_BITS=64)");

namespace platform {

namespace {

using common::BasicError;
namespace err = common::error;

bool DirectoryExists(const fs::path& dir) {
  struct stat st {};
  return stat(dir.empty() ? "." : dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error number for a failed operation on `path`: a missing file is 53, a missing
// directory on the way to it 76.
int ErrorFor(int errno_value, const fs::path& path) {
  if (errno_value == ENOENT && !DirectoryExists(path.parent_path())) return err::kPathNotFound;
  return ErrorNumberFromErrno(errno_value);
}

[[noreturn]] void Throw(int errno_value, const fs::path& path, const char* what) {
  throw BasicError(ErrorFor(errno_value, path),
                   std::string(what) + " " + path.string() + ": " + std::strerror(errno_value));
}

int OpenOrThrow(const fs::path& path, int flags, const char* what) {
  for (;;) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) Throw(errno, path, what);
  }
}

// Writes everything; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return false;
    } else if (n == 0) {
      errno = EIO;
      return false;
    }
  }
  return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The entry of `dir` named `name`: the exact name when it exists, otherwise the one entry
// that matches without regard to case.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& name) {
  const fs::path exact = dir / name;
  struct stat st {};
  if (lstat(exact.c_str(), &st) == 0) return exact;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<fs::path> found;
  int matches = 0;
  while (const dirent* entry = readdir(d)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (EqualsIgnoringCase(entry_name, name)) {
      ++matches;
      found = dir / std::string(entry_name);
    }
  }
  closedir(d);
  if (matches != 1) return std::nullopt;
  return found;
}

struct DosPath {
  fs::path base;                   // empty for the current directory
  std::vector<std::string> parts;  // components, "." removed
};

DosPath SplitDosPath(std::string_view dos_path) {
  std::string text(dos_path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  DosPath out;
  size_t pos = 0;
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    out.base = DriveDirectory(text[0]);
    pos = 2;
  } else if (!text.empty() && text[0] == '/') {
    out.base = "/";
  }
  while (pos <= text.size()) {
    size_t end = text.find('/', pos);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(pos, end - pos);
    if (!part.empty() && part != ".") out.parts.push_back(std::move(part));
    pos = end + 1;
  }
  return out;
}

// Resolves `parts` below `base`; nullopt when a component is missing.
std::optional<fs::path> ResolveParts(const fs::path& base, const std::vector<std::string>& parts,
                                     size_t count) {
  fs::path current = base;
  for (size_t i = 0; i < count; ++i) {
    if (parts[i] == "..") {
      current /= "..";
      if (!DirectoryExists(current)) return std::nullopt;
      continue;
    }
    const auto entry = FindEntry(current, parts[i]);
    if (!entry) return std::nullopt;
    current = *entry;
  }
  return current;
}

bool EndsWithSeparator(std::string_view dos_path) {
  return !dos_path.empty() && (dos_path.back() == '/' || dos_path.back() == '\\');
}

std::atomic<unsigned> temp_counter{0};

}  // namespace

int ErrorNumberFromErrno(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return err::kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return err::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return err::kPermissionDenied;
    case ENOTDIR:
      return err::kPathNotFound;
    case EIO:
    case ENXIO:
    case ENODEV:
      return err::kDeviceIo;
    case ENAMETOOLONG:
      return err::kBadFileName;
    default:
      return err::kPathFileAccess;
  }
}

fs::path DriveDirectory(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const std::string setting = std::string("VARNOK_DRIVE_") + letter;
  if (const char* dir = std::getenv(setting.c_str()); dir && *dir) return fs::path(dir);
  return fs::path("/");
}

std::optional<fs::path> ResolveExisting(std::string_view dos_path) {
  if (dos_path.empty()) return std::nullopt;
  const DosPath split = SplitDosPath(dos_path);
  if (split.parts.empty()) {
    if (split.base.empty()) return fs::path(".");
    return DirectoryExists(split.base) ? std::optional<fs::path>(split.base) : std::nullopt;
  }
  return ResolveParts(split.base, split.parts, split.parts.size());
}

fs::path ResolveForWrite(std::string_view dos_path) {
  const DosPath split = SplitDosPath(dos_path);
  if (split.parts.empty() || EndsWithSeparator(dos_path) || split.parts.back() == "..") {
    throw BasicError(err::kBadFileName, "no file name in " + std::string(dos_path));
  }
  const auto dir = ResolveParts(split.base, split.parts, split.parts.size() - 1);
  if (!dir || !DirectoryExists(*dir)) {
    throw BasicError(err::kPathNotFound, "path not found: " + std::string(dos_path));
  }
  const std::string& name = split.parts.back();
  if (auto entry = FindEntry(*dir, name)) return *entry;
  return *dir / name;
}

std::optional<fs::path> FindDataFile(std::string_view name) {
  return ResolveExisting(name);
}

fs::path DataFilePath(std::string_view name) {
  if (auto found = FindDataFile(name)) return *found;
  return fs::path(std::string(name));
}

std::string ReadWholeFile(const fs::path& path) {
  Descriptor fd(OpenOrThrow(path, O_RDONLY, "cannot open"));
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd.get(), buf, sizeof buf);
    if (n > 0) {
      bytes.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      return bytes;
    } else if (errno != EINTR) {
      Throw(errno, path, "cannot read");
    }
  }
}

namespace {

// Temporary files of `name` left by a writer that was killed before its rename: those of
// a process that no longer exists, at least a minute old (an active writer elsewhere on a
// shared directory is never touched).
void RemoveStaleTemporaries(const fs::path& dir, const std::string& name) {
  const std::string prefix = "." + name + ".";
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(d)) {
    const std::string file = entry->d_name;
    if (file.size() <= prefix.size() + 4 || file.compare(0, prefix.size(), prefix) != 0 ||
        file.compare(file.size() - 4, 4, ".tmp") != 0)
      continue;
    const long pid = std::strtol(file.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
      continue;
    const fs::path stale = dir / file;
    struct stat st {};
    if (lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= 60)
      unlink(stale.c_str());
  }
  closedir(d);
}

// Whether this process may give a file to `uid`: its own files, or any as root.
bool MayGiveTo(uid_t uid) {
  return uid == geteuid() || geteuid() == 0;
}

// The one line of a rewrite that would take a file away from its owner.
BasicError OwnerRefusal(const fs::path& path, uid_t owner_uid) {
  const std::string owner = UserName(owner_uid);
  return BasicError(err::kPermissionDenied, path.string() + " belongs to " + owner +
                                                ", and a rewrite by " + UserName(geteuid()) +
                                                " would not keep it so: run this as " + owner +
                                                (geteuid() == 0 ? "" : " (or as root)"));
}

// The temporary file `fd` given the owner, group and mode of the file it replaces, so that
// a run by hand as root leaves the file to the user it was (the BBS's user, whose door must
// go on writing it). A group this user is not in cannot be given: the file then stays
// this user's with its mode, in this user's group (refusing would lock out a door whose
// directory was handed over with `chown -R bbs`, the group left as it was).
void KeepOwnerAndMode(int fd, const struct stat& old, const fs::path& path) {
  struct stat made {};
  if (fstat(fd, &made) != 0) Throw(errno, path, "cannot look at the new");
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      fchown(fd, old.st_uid, old.st_gid) != 0) {
    if (errno != EPERM) Throw(errno, path, "cannot keep the owner of");
    // Root without the right to give files away (a file system that keeps root out).
    if (made.st_uid != old.st_uid) throw OwnerRefusal(path, old.st_uid);
  }
  // After the owner: a change of owner clears the set-ID bits.
  if (fchmod(fd, old.st_mode & 07777) != 0) Throw(errno, path, "cannot keep the mode of");
}

}  // namespace

// A file root makes in another user's directory (the BBS's user's door directory) is
// that user's, in the directory's group: the door and the user's own varnkill must go on
// writing it. Where the file system does not let root give it away, it stays root's.
void GiveNewFileToTheDirectorysOwner(int fd, const fs::path& dir) {
  struct stat directory {};
  if (geteuid() != 0 || stat(dir.empty() ? "." : dir.c_str(), &directory) != 0 ||
      directory.st_uid == 0)
    return;
  (void)!fchown(fd, directory.st_uid, directory.st_gid);
}

void WriteFileAtomic(const fs::path& path, std::string_view bytes) {
  const fs::path dir = path.parent_path();
  const std::string name = path.filename().string();
  if (name.empty()) throw BasicError(err::kBadFileName, "no file name in " + path.string());

  // The old file's owner, group and mode go to the new one.
  struct stat old {};
  const bool had_old = stat(path.c_str(), &old) == 0;
  // Refused before anything is written: nothing to clean up.
  if (had_old && !MayGiveTo(old.st_uid)) throw OwnerRefusal(path, old.st_uid);

  fs::path temp;
  int raw_fd = -1;
  for (int attempt = 0; raw_fd < 0; ++attempt) {
    temp = dir / ("." + name + "." + std::to_string(getpid()) + "." +
                  std::to_string(temp_counter.fetch_add(1)) + ".tmp");
    // Readable by nobody else until it has the old file's owner and mode.
    raw_fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, had_old ? 0600 : 0666);
    if (raw_fd < 0 && (errno != EEXIST || attempt > 100)) Throw(errno, path, "cannot create");
  }
  Descriptor fd(raw_fd);
  auto fail = [&](int errno_value, const char* what) {
    unlink(temp.c_str());
    Throw(errno_value, path, what);
  };
  if (had_old) {
    try {
      KeepOwnerAndMode(fd.get(), old, path);
    } catch (...) {
      unlink(temp.c_str());
      throw;
    }
  } else {
    GiveNewFileToTheDirectorysOwner(fd.get(), dir);
  }
  if (!WriteAll(fd.get(), bytes)) fail(errno, "cannot write");
  if (fsync(fd.get()) != 0 && errno != EINVAL) fail(errno, "cannot flush");
  if (!fd.CloseChecked()) fail(errno, "cannot close");
  if (rename(temp.c_str(), path.c_str()) != 0) fail(errno, "cannot replace");
  // The rename itself reaches the disk with the directory.
  const int dir_fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  RemoveStaleTemporaries(dir, name);
}

namespace {

// Where a chain of symbolic links ends (the path itself when it is no link); the end may
// not exist yet.
fs::path LinkTarget(const fs::path& path) {
  fs::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n < 0) Throw(errno, current, "cannot read link");
    target.resize(static_cast<size_t>(n));
    current = fs::path(target).is_absolute() ? fs::path(target) : current.parent_path() / target;
  }
  Throw(ELOOP, path, "too many links");
}

// The whole file rewritten through its own inode: its links and owner stay.
void WriteInPlace(const fs::path& path, std::string_view bytes) {
  Descriptor fd(OpenOrThrow(path, O_WRONLY, "cannot open"));
  if (!WriteAll(fd.get(), bytes)) Throw(errno, path, "cannot write");
  if (ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) Throw(errno, path, "cannot cut");
  if (fsync(fd.get()) != 0 && errno != EINVAL) Throw(errno, path, "cannot flush");
  if (!fd.CloseChecked()) Throw(errno, path, "cannot close");
}

}  // namespace

void ReplaceFileContents(const fs::path& path, std::string_view bytes) {
  const fs::path target = LinkTarget(path);
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) {
    WriteFileAtomic(target, bytes);  // a new file
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    throw BasicError(err::kPathFileAccess, "not a plain file: " + target.string());
  }
  // The file's own permission decides, not the directory's: a rename would replace a
  // file the program may not write.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    Throw(errno, target, "may not write");
  }
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // Another user's file (the BBS's, which this user may write) is rewritten in place too:
  // a rename would take it from its owner.
  if (st.st_nlink > 1 || !MayGiveTo(st.st_uid) ||
      faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0) {
    WriteInPlace(target, bytes);
    return;
  }
  WriteFileAtomic(target, bytes);
}

void AppendToFile(const fs::path& path, std::string_view bytes) {
  // Made here when missing (and then given to the directory's owner as a new file).
  int raw_fd = -1;
  bool made = false;
  while (raw_fd < 0) {
    raw_fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (raw_fd >= 0 || errno == EINTR) continue;
    if (errno != ENOENT) Throw(errno, path, "cannot open");
    raw_fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    made = raw_fd >= 0;
    if (raw_fd < 0 && errno != EEXIST && errno != EINTR) Throw(errno, path, "cannot open");
  }
  Descriptor fd(raw_fd);
  if (made) GiveNewFileToTheDirectorysOwner(fd.get(), path.parent_path());
  struct stat before {};
  const bool sized = fstat(fd.get(), &before) == 0;
  // An append that cannot complete (a full disk) is undone: a record cut short would
  // read as something else, and the file stays as it was.
  auto undo_and_throw = [&](int errno_value, const char* what) {
    if (sized) (void)!ftruncate(fd.get(), before.st_size);
    Throw(errno_value, path, what);
  };
  if (!WriteAll(fd.get(), bytes)) undo_and_throw(errno, "cannot write");
  if (fsync(fd.get()) != 0 && errno != EINVAL) undo_and_throw(errno, "cannot flush");
  if (!fd.CloseChecked()) Throw(errno, path, "cannot close");
}

std::string ReadAt(const fs::path& path, uint64_t offset, size_t size) {
  Descriptor fd(OpenOrThrow(path, O_RDONLY, "cannot open"));
  std::string bytes(size, '\0');
  size_t done = 0;
  while (done < size) {
    const ssize_t n =
        pread(fd.get(), bytes.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      Throw(errno, path, "cannot read");
    }
  }
  bytes.resize(done);
  return bytes;
}

void WriteAt(const fs::path& path, uint64_t offset, std::string_view bytes) {
  Descriptor fd(OpenOrThrow(path, O_WRONLY, "cannot open"));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd.get(), bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      Throw(errno, path, "cannot write");
    } else if (n == 0) {
      Throw(EIO, path, "cannot write");
    }
  }
  if (fsync(fd.get()) != 0 && errno != EINVAL) Throw(errno, path, "cannot flush");
  if (!fd.CloseChecked()) Throw(errno, path, "cannot close");
}

void RemoveFile(const fs::path& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) Throw(errno, path, "cannot remove");
}

LineReader::LineReader(const fs::path& path) : bytes_(ReadWholeFile(path)), open_(true) {}

bool LineReader::AtEnd() const {
  // A DOS end-of-file mark (Ctrl-Z) ends the text.
  return !open_ || pos_ >= bytes_.size() || bytes_[pos_] == '\x1a';
}

std::optional<std::string> LineReader::Next() {
  if (AtEnd()) return std::nullopt;
  size_t end = bytes_.find('\n', pos_);
  const size_t next = end == std::string::npos ? bytes_.size() : end + 1;
  if (end == std::string::npos) end = bytes_.size();
  std::string line = bytes_.substr(pos_, end - pos_);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pos_ = next;
  return line;
}

void LineReader::Close() {
  open_ = false;
  bytes_.clear();
  pos_ = 0;
}

}  // namespace platform
