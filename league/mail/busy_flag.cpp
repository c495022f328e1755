#include "league/mail/busy_flag.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/basic_number.h"
#include "league/files/failure.h"
#include "league/mail/outbound.h"
#include "platform/files/plain_file.h"

namespace league {

namespace {

// A flag's text is a line; no more of it is read.
constexpr size_t kMaxFlagBytes = 256;
// The kernel's clock of a process's start and of a file's time differ by rounding.
constexpr int64_t kClockSlackSeconds = 2;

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

std::optional<std::string> ProcFile(const std::string& path) {
  try {
    if (auto file = platform::ReadPlainFileIfThere(path, 64 * 1024, {.cut_at_limit = true}))
      return std::move(file->bytes);
  } catch (const common::BasicError&) {
  }
  return std::nullopt;
}

// The kernel's id of this boot: a flag of ours made before the machine went down is
// stale whatever process id it names.
std::string BootId() {
  if (const auto text = ProcFile("/proc/sys/kernel/random/boot_id")) {
    const auto words = Words(*text);
    if (words.size() == 1) return words[0];
  }
  return "unknown";
}

// The machine's boot, seconds since 1970; 0 when it cannot be told.
int64_t BootTime() {
  const auto text = ProcFile("/proc/stat");
  if (!text) return 0;
  const size_t at = text->find("\nbtime ");
  return at == std::string::npos ? 0 : std::strtoll(text->c_str() + at + 7, nullptr, 10);
}

// A number of 1 to 10 digits that may be a process id.
std::optional<pid_t> ProcessId(const std::string& word) {
  const auto value = common::DigitsOnly(word, 10);
  if (!value || *value == 0 || *value > 0x7fffffff) return std::nullopt;
  return static_cast<pid_t>(*value);
}

struct Process {
  bool running = false;
  int64_t started = -1;  // seconds since 1970; -1 when it cannot be told
};

Process LookUp(pid_t pid, int64_t boot) {
  Process p;
  const auto stat = ProcFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) {
    // Nothing in /proc: gone, or hidden there (hidepid) or no /proc at all. The signal
    // tells: a process of another user answers EPERM.
    p.running = kill(pid, 0) == 0 || errno != ESRCH;
    return p;
  }
  // "pid (name) state ppid ...": the name may hold anything, the fields follow its ")".
  const size_t close = stat->rfind(')');
  if (close == std::string::npos) return {true, -1};
  const std::vector<std::string> fields = Words(std::string_view(*stat).substr(close + 1));
  if (fields.empty() || fields[0] == "Z" || fields[0] == "X") return p;  // ended
  p.running = true;
  const long ticks = sysconf(_SC_CLK_TCK);
  if (fields.size() > 19 && boot > 0 && ticks > 0)  // field 22, the start after boot
    p.started = boot + std::strtoll(fields[19].c_str(), nullptr, 10) / ticks;
  return p;
}

std::string FlagText() {
  return std::to_string(getpid()) + " varnleague " + BootId() + "\n";
}

// Writes the flag's text to a new file; false with errno set when it cannot.
bool WriteNewFlag(const fs::path& path) {
  const int fd = CreateNewFile(path, FileMode::kShared);
  if (fd < 0) return false;
  const std::string text = FlagText();
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int saved = errno;
  close(fd);
  if (!written) {
    unlink(path.c_str());
    errno = saved == 0 ? ENOSPC : saved;
  }
  return written;
}

[[noreturn]] void ThrowErrno(const std::string& what, const fs::path& path) {
  throw Failure(what + " " + path.string() + ": " + std::strerror(errno));
}

// Removes the stale flag judged at `judged`, unless another flag has taken its place.
void RemoveStale(const fs::path& path, const platform::FileFacts& judged) {
  const auto now = platform::FactsOfName(path);
  if (now && now->SameFile(judged)) unlink(path.c_str());
}

}  // namespace

FlagVerdict JudgeBusyFlag(const fs::path& path, int64_t now) {
  const auto facts = platform::FactsOfName(path);
  if (!facts) return {true, "nobody (it is gone)"};
  const int64_t boot = BootTime();
  if (boot > 0 && facts->modified + kClockSlackSeconds < boot)
    return {true, "a flag of before this machine's boot"};
  if (now - facts->modified >= int64_t{kStaleFlagHours} * 3600)
    return {true, "a flag older than " + std::to_string(kStaleFlagHours) + " hours"};
  std::vector<std::string> words;
  try {
    words = Words(platform::ReadPlainFile(path, kMaxFlagBytes, {.cut_at_limit = true}).bytes);
  } catch (const common::BasicError&) {
    return {false, "a flag that names no process (" + platform::KindOfFile(facts->mode) + ")"};
  }
  const std::optional<pid_t> pid = words.empty() ? std::nullopt : ProcessId(words[0]);
  if (!pid) return {false, "a flag that names no process"};
  const std::string holder = "process " + std::to_string(*pid);
  if (words.size() == 3 && words[1] == "varnleague" && words[2] != BootId())
    return {true, "varnleague's flag of another boot"};
  const Process process = LookUp(*pid, boot);
  if (!process.running) return {true, holder + ", which no longer runs"};
  if (process.started > facts->modified + kClockSlackSeconds)
    return {true, holder + ", which started after the flag was written"};
  return {false, holder};
}

std::optional<BusyFlag> BusyFlag::TryTake(const fs::path& stem, std::string* holder) {
  const fs::path path = stem.string() + ".bsy";
  MakeFolders(stem.parent_path());
  // The flag appears with its text in it (written aside, then linked into place), so a
  // run killed at any instant never leaves an empty flag nobody could tell as stale.
  const fs::path temp = TemporaryBeside(path);
  if (!WriteNewFlag(temp)) ThrowErrno("cannot make the busy flag", path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    int made = link(temp.c_str(), path.c_str());
    if (made != 0 && errno != EEXIST) {
      // A file system without hard links: made exclusively, then written.
      made = WriteNewFlag(path) ? 0 : -1;
      if (made != 0 && errno != EEXIST) {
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
    const auto judged = platform::FactsOfName(path);
    const FlagVerdict verdict = JudgeBusyFlag(path, static_cast<int64_t>(time(nullptr)));
    if (holder) *holder = verdict.holder;
    if (attempt > 0 || !verdict.stale || !judged) break;
    RemoveStale(path, *judged);  // of a session or run that was cut short: taken over
  }
  unlink(temp.c_str());
  return std::nullopt;
}

void ClearStaleFlag(const fs::path& stem) {
  const fs::path path = stem.string() + ".bsy";
  const auto judged = platform::FactsOfName(path);
  if (judged && JudgeBusyFlag(path, static_cast<int64_t>(time(nullptr))).stale)
    RemoveStale(path, *judged);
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

}  // namespace league
