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
#include "platform/files/files.h"

namespace league {

namespace {

std::string HexDigits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", width, static_cast<unsigned>(value));
  return text;
}

// The words of a text, split at blanks and line ends.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The kernel's id of this boot: a flag made before the machine went down is stale
// whatever process id it names.
std::string BootId() {
  try {
    const auto words = Words(platform::ReadWholeFile("/proc/sys/kernel/random/boot_id"));
    if (words.size() == 1) return words[0];
  } catch (...) {
  }
  return "unknown";
}

std::string FlagText() {
  return std::to_string(getpid()) + " varnleague " + BootId() + "\n";
}

// True for a flag left by a varnleague that no longer runs.
bool StaleFlagOfOurs(const fs::path& path) {
  std::string text;
  try {
    text = platform::ReadWholeFile(path);
  } catch (...) {
    return false;
  }
  const std::vector<std::string> words = Words(text);
  if (words.size() != 3 || words[1] != "varnleague") return false;
  if (words[2] != BootId()) return true;
  char* end = nullptr;
  const long pid = std::strtol(words[0].c_str(), &end, 10);
  if (pid <= 0 || *end != '\0') return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int OpenNew(const fs::path& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

std::atomic<unsigned> temp_counter{0};

fs::path TemporaryBeside(const fs::path& target) {
  return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(getpid()) +
                                 "." + std::to_string(temp_counter.fetch_add(1)) + ".tmp");
}

[[noreturn]] void ThrowErrno(const std::string& what, const fs::path& path) {
  throw Failure(what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

fs::path NodeStem(const fs::path& outbound, int outbound_zone, const Address& node) {
  fs::path folder = outbound.lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();  // "outb/" is "outb"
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

std::optional<BusyFlag> BusyFlag::TryTake(const fs::path& stem) {
  const fs::path path = stem.string() + ".bsy";
  std::error_code ec;
  fs::create_directories(stem.parent_path(), ec);
  // The flag appears with its text in it (written aside, then linked into place), so a
  // run killed at any instant never leaves an empty flag nobody could tell as stale.
  const fs::path temp = TemporaryBeside(path);
  {
    const std::string text = FlagText();
    const int fd = OpenNew(temp);
    if (fd < 0) ThrowErrno("cannot make the busy flag", path);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written) {
      unlink(temp.c_str());
      ThrowErrno("cannot write the busy flag", path);
    }
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    int made = link(temp.c_str(), path.c_str());
    if (made != 0 && errno != EEXIST) {
      // A file system without hard links: made exclusively, then written.
      const int fd = OpenNew(path);
      made = fd >= 0 ? 0 : -1;
      if (fd >= 0) {
        const std::string text = FlagText();
        const bool written =
            write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (!written) {
          unlink(path.c_str());
          unlink(temp.c_str());
          ThrowErrno("cannot write the busy flag", path);
        }
      } else if (errno != EEXIST) {
        const int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        ThrowErrno("cannot make the busy flag", path);
      }
    }
    if (made == 0) {
      unlink(temp.c_str());
      return BusyFlag(path);
    }
    if (attempt > 0 || !StaleFlagOfOurs(path)) break;
    unlink(path.c_str());  // ours, of a run that was cut short: taken over
  }
  unlink(temp.c_str());
  return std::nullopt;
}

void ClearStaleFlag(const fs::path& stem) {
  const fs::path path = stem.string() + ".bsy";
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && StaleFlagOfOurs(path)) unlink(path.c_str());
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
    const size_t n_dot = name.rfind('.', name.size() - 5);
    const size_t pid_dot = n_dot == std::string::npos ? n_dot : name.rfind('.', n_dot - 1);
    if (pid_dot == std::string::npos || pid_dot == 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + pid_dot + 1, &end, 10);
    if (pid <= 0 || end != name.c_str() + n_dot || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const fs::path stale = folder / name;
    struct stat st {};
    if (lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= 60)
      unlink(stale.c_str());
  }
  closedir(dir);
}

BusyFlag::BusyFlag(BusyFlag&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

BusyFlag& BusyFlag::operator=(BusyFlag&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) unlink(path_.c_str());
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

BusyFlag::~BusyFlag() {
  if (!path_.empty()) unlink(path_.c_str());
}

namespace {

// The flow file's lines; none when it is missing.
std::vector<std::string> FlowLines(const fs::path& flow_file) {
  try {
    return common::SplitLines(platform::ReadWholeFile(flow_file));
  } catch (const common::BasicError& e) {
    if (e.number() == common::error::kFileNotFound) return {};
    throw Failure(std::string("cannot read the flow file: ") + e.what());
  }
}

// True when the flow line names the file, with or without a "^", "#", "~" or "-" in front.
bool LineNames(std::string line, const std::string& wanted) {
  line = common::Trim(line);
  if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~' || line[0] == '-'))
    line.erase(0, 1);
  return line == wanted;
}

std::string AbsoluteName(const fs::path& file) {
  return fs::absolute(file).lexically_normal().string();
}

}  // namespace

bool FlowFileLists(const fs::path& flow_file, const fs::path& file) {
  const std::string wanted = AbsoluteName(file);
  for (const std::string& line : FlowLines(flow_file))
    if (LineNames(line, wanted)) return true;
  return false;
}

void UnlistFromFlowFile(const fs::path& flow_file, const fs::path& file) {
  const std::string wanted = AbsoluteName(file);
  const std::vector<std::string> lines = FlowLines(flow_file);
  std::string kept;
  bool dropped = false, any = false;
  for (const std::string& line : lines) {
    if (LineNames(line, wanted)) {
      dropped = true;
      continue;
    }
    kept += line + "\n";
    any = any || !common::Trim(line).empty();
  }
  if (!dropped) return;
  if (!any) {
    if (unlink(flow_file.c_str()) != 0 && errno != ENOENT)
      ThrowErrno("cannot remove the flow file", flow_file);
    return;
  }
  PutBytesAs(flow_file, kept);
}

void ListInFlowFile(const fs::path& flow_file, const fs::path& file) {
  if (FlowFileLists(flow_file, file)) return;
  const int fd =
      open(flow_file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) ThrowErrno("cannot open the flow file", flow_file);
  std::string line = "^" + fs::absolute(file).lexically_normal().string() + "\n";
  // A flow file whose last line has no end gets one first.
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    char last = '\n';
    if (pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') line.insert(0, "\n");
  }
  const ssize_t n = write(fd, line.data(), line.size());
  const int saved = errno;
  if (n != static_cast<ssize_t>(line.size())) {
    // A line cut short would name another file: the flow file is put back as it was.
    (void)!ftruncate(fd, st.st_size);
    close(fd);
    errno = n < 0 ? saved : ENOSPC;
    ThrowErrno("cannot add to the flow file", flow_file);
  }
  close(fd);
}

void PutFileAs(const fs::path& source, const fs::path& target) {
  const fs::path temp = TemporaryBeside(target);
  if (link(source.c_str(), temp.c_str()) != 0) {
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != ENOTSUP)
      ThrowErrno("cannot put the packet at", target);
    std::string bytes;
    try {
      bytes = platform::ReadWholeFile(source);
    } catch (const common::BasicError& e) {
      throw Failure(e.what());
    }
    PutBytesAs(target, bytes);
    return;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    ThrowErrno("cannot put the packet at", target);
  }
}

void PutBytesAs(const fs::path& target, std::string_view bytes) {
  const fs::path temp = TemporaryBeside(target);
  const int fd = OpenNew(temp);
  if (fd < 0) ThrowErrno("cannot write", target);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved = n < 0 ? errno : ENOSPC;
      close(fd);
      unlink(temp.c_str());
      errno = saved;
      ThrowErrno("cannot write", target);
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 || rename(temp.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    unlink(temp.c_str());
    errno = saved;
    ThrowErrno("cannot write", target);
  }
}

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
