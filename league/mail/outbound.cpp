/*
 * Names the places where a BSO mailer looks for a node's mail, puts files there whole, and edits
 * the flow files that list them. NodeStem plus FlowExtension gives the flow file's path; PutFileAs
 * or PutBytesAs places a file, ListInFlowFile announces it and UnlistFromFlowFile takes it back.
 * Replacements are made under a name from TemporaryBeside and then renamed, and
 * RemoveStaleTemporaries parses that same name pattern, so the two must change together. Nothing
 * here takes the busy flag: callers that change a flow file must hold it. Writes are not flushed
 * until SyncFileSystem is called.
 */
#include "league/mail/outbound.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/basic_error.h"
#include "common/text.h"
#include "league/files/failure.h"
#include "league/files/limits.h"
#include "platform/files/files.h"
#include "platform/files/plain_file.h"

namespace league {

namespace {

// The width is a minimum: 21 in three digits is "015", 100 in four is "0064", and a value too
// large for its width comes out longer.
std::string HexDigits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", width, static_cast<unsigned>(value));
  return text;
}

// Together with the process id this keeps temporary names apart within a run, between threads too.
std::atomic<unsigned> temp_counter{0};

// Reports errno as it stands on entry, so callers that close or unlink first save it and put it
// back.
[[noreturn]] void ThrowErrno(const std::string& what, const fs::path& path) {
  throw Failure(what + " " + path.string() + ": " + std::strerror(errno));
}

// The group of the folder a file is in; nullopt when it cannot be told.
std::optional<gid_t> FolderGroup(const fs::path& file) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return std::nullopt;
  return st.st_gid;
}

// The new file `fd` at `path` made as `mode` says, or as `old` (the file it will replace).
void Shape(int fd, const fs::path& path, FileMode mode, const struct stat* old) {
  // The old file's bits are set outright, past the umask: 0664 stays 0664 under umask 022. Set-id
  // bits are masked off. A change of owner, group or mode that is not permitted is ignored, and
  // the write goes on.
  if (old != nullptr) {
    // Owner first: a change of owner may clear the mode's set-id bits, never the others.
    if (geteuid() == 0) (void)!fchown(fd, old->st_uid, old->st_gid);
    (void)!fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    (void)!fchmod(fd, old->st_mode & 0777);
    return;
  }
  if (mode != FileMode::kShared) return;
  // The folder's group, where the folder does not give it by itself (set-group-id): a
  // user may give a file any group of its own.
  struct stat st {};
  const auto group = FolderGroup(path);
  if (group && fstat(fd, &st) == 0 && st.st_gid != *group)
    (void)!fchown(fd, static_cast<uid_t>(-1), *group);
}

}  // namespace

// In the target's own folder, because a rename replaces in one step only within a file system.
// Target "00010064.flo" in process 512 gives ".00010064.flo.512.0.tmp" at first. The name is only
// composed here; whoever creates it uses O_EXCL.
fs::path TemporaryBeside(const fs::path& target) {
  return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(getpid()) +
                                 "." + std::to_string(temp_counter.fetch_add(1)) + ".tmp");
}

int CreateNewFile(const fs::path& path, FileMode mode) {
  const mode_t bits = mode == FileMode::kShared ? 0666 : 0644;  // the umask takes its part
  // O_EXCL fails with EEXIST when anything has the name, even a dangling link, so an existing file
  // is never opened or reshaped here.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bits);
  if (fd >= 0) Shape(fd, path, mode, nullptr);
  return fd;
}

void MakeFolders(const fs::path& folder) {
  if (folder.empty()) return;
  struct stat st {};
  if (stat(folder.c_str(), &st) == 0) return;
  // Parents first, up to the first one that exists, so that each new folder can take its group
  // from the one just made above it.
  MakeFolders(folder.parent_path());
  // Returns without an error; a caller learns of it when it cannot create a file in the folder. A
  // folder another process made in between also ends here and keeps the group it has.
  if (mkdir(folder.c_str(), 0777) != 0) return;  // the umask takes its part
  const auto group = FolderGroup(folder);
  if (group && stat(folder.c_str(), &st) == 0 && st.st_gid != *group)
    (void)!chown(folder.c_str(), static_cast<uid_t>(-1), *group);
}

// With outbound "/bbs/outb/" in zone 21, 21:1/100 gives "/bbs/outb/00010064", the same node in
// zone 2 "/bbs/outb.002/00010064", and point 5 of the first "/bbs/outb/00010064.pnt/00000005".
// Only the path is worked out; MakeFolders creates what is missing.
fs::path NodeStem(const fs::path& outbound, int outbound_zone, const Address& node) {
  fs::path folder = outbound.lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();  // "outb/" is "outb"
  // Appended to the folder's own name, not as a folder inside it, which is why a trailing slash
  // had to go first.
  if (node.zone != outbound_zone) folder += "." + HexDigits(node.zone, 3);
  const std::string net_node = HexDigits(node.net, 4) + HexDigits(node.node, 4);
  if (node.point == 0) return folder / net_node;
  return folder / (net_node + ".pnt") / ("0000" + HexDigits(node.point, 4));
}

std::string FlowExtension(Flavour flavour) {
  switch (flavour) {
    case Flavour::kCrash:
      return ".clo";
    case Flavour::kHold:
      return ".hlo";
    case Flavour::kDirect:
      return ".dlo";
    case Flavour::kNormal:
      break;
  }
  return ".flo";
}

void RemoveStaleTemporaries(const fs::path& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // ".<name>.<pid>.<n>.tmp"
    if (name.size() < 8 || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0)
      continue;
    // The search starts just before ".tmp" and goes backwards, so dots inside the target's name do
    // no harm: in ".a.flo.512.0.tmp" it finds the dot before "0", then the one before "512".
    const size_t n_dot = name.rfind('.', name.size() - 5);
    const size_t pid_dot = n_dot == std::string::npos ? n_dot : name.rfind('.', n_dot - 1);
    if (pid_dot == std::string::npos || pid_dot == 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + pid_dot + 1, &end, 10);
    // The number must end exactly at the next dot, else the name is not of this pattern. This
    // process's own temporaries may still be in use.
    if (pid <= 0 || end != name.c_str() + n_dot || pid == getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. EPERM means it runs
    // under another user, so ESRCH alone counts as gone.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const fs::path stale = folder / name;
    struct stat st {};
    if (lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= 60)
      unlink(stale.c_str());
  }
  closedir(dir);
}

namespace {

// Failure unless the flow file is one varnleague may read and add to.
void CheckFlowFile(const fs::path& flow_file, mode_t mode, uint64_t links, int64_t size) {
  // The kind comes first: a directory usually has several links and would otherwise be reported as
  // a hard-linked file.
  if (!S_ISREG(mode))
    throw Failure("the flow file " + flow_file.string() + " is not a plain file (" +
                  platform::KindOfFile(mode) + "): remove it");
  // Appending would also change the file under its other names.
  if (links > 1)
    throw Failure("the flow file " + flow_file.string() +
                  " has other names (hard links): varnleague does not write to it; remove it");
  if (static_cast<uint64_t>(size) > kMaxFlowFileBytes)
    throw Failure("the flow file " + flow_file.string() + " is larger than " +
                  std::to_string(kMaxFlowFileBytes / (1024 * 1024)) +
                  " MiB: no mailer's flow file; remove it");
}

[[noreturn]] void FlowFileFails(const fs::path& flow_file, const std::string& what) {
  if (errno == ELOOP)
    throw Failure("the flow file " + flow_file.string() +
                  " is a symbolic link: varnleague does not write through it; remove it");
  ThrowErrno(what, flow_file);
}

// The flow file's bytes; none when it is missing.
std::string FlowBytes(const fs::path& flow_file) {
  std::optional<platform::PlainFile> file;
  try {
    file = platform::ReadPlainFileIfThere(flow_file, kMaxFlowFileBytes);
  } catch (const platform::PlainFileError& e) {
    const auto facts = platform::FactsOfName(flow_file);
    if (e.problem() == platform::PlainFileProblem::kLink) {
      // The reader reports a link by exception, so errno is set to what open gives for one, and
      // both ways lead to the same message.
      errno = ELOOP;
      FlowFileFails(flow_file, "");
    }
    // Gives the more exact reason when the kind, links or size explain the failure; otherwise the
    // reader's own message follows.
    if (facts) CheckFlowFile(flow_file, facts->mode, facts->links, facts->size);
    throw Failure(std::string("cannot read the flow file: ") + e.what());
  }
  // A missing flow file lists nothing, so unlisting from it ends without creating one.
  if (!file) return {};
  CheckFlowFile(flow_file, file->facts.mode, file->facts.links, file->facts.size);
  return std::move(file->bytes);
}

// True when the flow line names the file, with or without a "^", "#", "~" or "-" in front.
bool LineNames(std::string line, const std::string& wanted) {
  // One mark at most is taken off and the rest must match exactly, letter case included:
  // "^/o/a.vlt" and "/o/a.vlt" both name /o/a.vlt, "^^/o/a.vlt" does not.
  line = common::Trim(line);
  if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~' || line[0] == '-'))
    line.erase(0, 1);
  return line == wanted;
}

// Lines are written and looked up in this one form, so they compare as text. "." and ".." are
// resolved by spelling alone and links are not: a file listed by way of a linked folder counts as
// another name.
std::string AbsoluteName(const fs::path& file) {
  return fs::absolute(file).lexically_normal().string();
}

bool Lists(std::string_view bytes, const std::string& wanted) {
  for (const std::string& line : common::SplitLines(bytes))
    if (LineNames(line, wanted)) return true;
  return false;
}

// Writes all of `bytes`; false with errno set when it cannot.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, and the caller would report an old one.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool FlowFileLists(const fs::path& flow_file, const fs::path& file) {
  return Lists(FlowBytes(flow_file), AbsoluteName(file));
}

// The file is read, filtered and replaced as a whole, so a line added by someone else in between
// would be lost; the busy flag prevents that. Every line naming the file goes, duplicates
// included: "^/o/a", "/o/b", "/o/a" leaves "/o/b".
void UnlistFromFlowFile(const fs::path& flow_file, const fs::path& file) {
  const std::string wanted = AbsoluteName(file);
  const std::string bytes = FlowBytes(flow_file);
  // The other lines stay byte for byte, their ends (CR LF, LF, none at the last) too.
  std::string kept;
  bool dropped = false, any = false;
  for (size_t start = 0; start < bytes.size();) {
    const size_t lf = bytes.find('\n', start);
    // The line includes its LF, so it is never empty and line.back() below is valid.
    const size_t next = lf == std::string::npos ? bytes.size() : lf + 1;
    std::string_view line(bytes.data() + start, next - start);
    start = next;
    std::string text(line.substr(0, line.find('\n')));
    if (line.back() == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
    if (LineNames(text, wanted)) {
      dropped = true;
      continue;
    }
    kept += line;
    any = any || !common::Trim(text).empty();
  }
  // Not listed: the flow file is not rewritten at all.
  if (!dropped) return;
  if (!any) {
    if (unlink(flow_file.c_str()) != 0 && errno != ENOENT)
      ThrowErrno("cannot remove the flow file", flow_file);
    return;
  }
  // A flow file still in place passes on its mode and group; kShared counts only if it has gone
  // since it was read.
  PutBytesAs(flow_file, kept, FileMode::kShared);
}

void ListInFlowFile(const fs::path& flow_file, const fs::path& file) {
  // O_NOFOLLOW makes a link fail with ELOOP, O_NONBLOCK keeps the open from waiting on a FIFO, and
  // O_APPEND puts the new line at the end whatever the file offset is.
  constexpr int kFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // Tried as a new file first, to know whether it was made here: only then is its group set. A
  // link gives EEXIST here and ELOOP at the second open.
  int fd = open(flow_file.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    Shape(fd, flow_file, FileMode::kShared, nullptr);
  } else if (errno == EEXIST) {
    fd = open(flow_file.c_str(), kFlags);
  }
  if (fd < 0) FlowFileFails(flow_file, "cannot open the flow file");
  struct stat st {};
  // Asked of the open descriptor, not the name, so the checks hold for the very file that gets the
  // line.
  if (fstat(fd, &st) != 0) {
    close(fd);
    ThrowErrno("cannot look at the flow file", flow_file);
  }
  try {
    CheckFlowFile(flow_file, st.st_mode, static_cast<uint64_t>(st.st_nlink), st.st_size);
  } catch (...) {
    close(fd);
    throw;
  }
  // What it lists now, read from the file that was checked.
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  const std::string wanted = AbsoluteName(file);
  // Listing the same file twice leaves one line, so a repeated run does no harm.
  if (Lists(bytes, wanted)) {
    close(fd);
    return;
  }
  // After an unfinished last line "/o/b" the bytes added are "\n^/o/a\n"; without the first "\n"
  // the two names would run together.
  std::string line = "^" + wanted + "\n";
  // A flow file whose last line has no end gets one first.
  if (!bytes.empty() && bytes.back() != '\n') line.insert(0, "\n");
  if (!WriteAll(fd, line)) {
    // A line cut short would name another file: the flow file is put back as it was.
    const int saved = errno;
    (void)!ftruncate(fd, st.st_size);
    close(fd);
    errno = saved;
    ThrowErrno("cannot add to the flow file", flow_file);
  }
  close(fd);
}

void PutFileAs(const fs::path& source, const fs::path& target) {
  const fs::path temp = TemporaryBeside(target);
  // link cannot replace an existing name, so the link is made under a temporary one and renamed
  // over the target. Source and target are then one file: a later change in place to either shows
  // in both.
  if (link(source.c_str(), temp.c_str()) != 0) {
    // These mean that no hard link can be made here (another file system, one without hard links,
    // or too many links already), and a copy serves instead. Other errors are real failures.
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != ENOTSUP)
      ThrowErrno("cannot put the packet at", target);
    std::string bytes;
    try {
      bytes = platform::ReadPlainFile(source, kMaxPacketBytes).bytes;
    } catch (const common::BasicError& e) {
      throw Failure(e.what());
    }
    PutBytesAs(target, bytes, FileMode::kShared);
    return;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    ThrowErrno("cannot put the packet at", target);
  }
}

void PutBytesAs(const fs::path& target, std::string_view bytes, FileMode mode) {
  const fs::path temp = TemporaryBeside(target);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode == FileMode::kShared ? 0666 : 0644);
  if (fd < 0) ThrowErrno("cannot write", target);
  // The file it replaces keeps its mode and group; a new one is made as `mode` says.
  struct stat old {};
  // lstat, so a link at the target is itself replaced, not the file it points to, and passes on
  // neither mode nor group.
  const bool replaces = lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  Shape(fd, temp, mode, replaces ? &old : nullptr);
  if (!WriteAll(fd, bytes)) {
    const int saved = errno;
    close(fd);
    unlink(temp.c_str());
    errno = saved;
    ThrowErrno("cannot write", target);
  }
  // Some file systems report a failed write only at close. The rename is then skipped and the old
  // target stays as it was.
  if (close(fd) != 0 || rename(temp.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    ThrowErrno("cannot write", target);
  }
}

// syncfs flushes the whole file system holding the path, so one call after many puts is enough,
// but each further file system needs its own. The path must exist; a folder will do.
void SyncFileSystem(const fs::path& path) {
  const int fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open", path);
  const int result = syncfs(fd);
  const int saved = errno;
  close(fd);
  errno = saved;
  if (result != 0) ThrowErrno("cannot flush", path);
}

}  // namespace league
