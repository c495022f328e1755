#pragma once
// A node's busy flag in the BSO outbound, "<name>.bsy", made with O_EXCL: whoever holds
// it works on that node's outbound, and mailers and other programs leave the node alone
// meanwhile. varnleague's own flag holds "<pid> varnleague <boot id>"; binkd's holds its
// process id.
//
// A flag found in place is stale, and taken over, whoever wrote it, when
//   - it was written before this machine's boot (or is ours of another boot id);
//   - it is older than kStaleFlagHours;
//   - it names a process (its first word a process id, as binkd's and ours do) that no
//     longer runs on this machine (gone, or a zombie), or whose id another process has
//     taken since (that process started after the flag was written).
// Every other flag is respected: one naming a live process, and one naming none (empty,
// other text, not a plain file) while it is younger than the bound. A flag is read as a
// plain file, without blocking, a few bytes at most. The mailer must run on the machine
// varnleague runs on (where its process ids mean something).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace league {

namespace fs = std::filesystem;

// A flag older than this is stale, whoever wrote it and whatever it holds.
inline constexpr int kStaleFlagHours = 12;

// What a flag in place says: stale (taken over) or not, and who holds it, for messages
// ("process 4242", "no process it names").
struct FlagVerdict {
  bool stale = false;
  std::string holder;
};
// The verdict on the flag at `path` (which is there); `now` the machine's seconds since
// 1970 (file times are the machine's).
FlagVerdict JudgeBusyFlag(const fs::path& path, int64_t now);

// The node's busy flag, held while it lives. The flag's file holds "<pid> varnleague
// <boot id>", made 0666 less the umask in the outbound's group (the mailer may be another
// user of that group).
class BusyFlag {
 public:
  // nullopt when the node is busy (a flag that is not stale stands there; `holder`, when
  // given, says whose). Failure when the flag cannot be made for another reason (no such
  // folder and none can be made, no permission).
  static std::optional<BusyFlag> TryTake(const fs::path& stem, std::string* holder = nullptr);
  BusyFlag(BusyFlag&& other) noexcept;
  BusyFlag& operator=(BusyFlag&& other) noexcept;
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  ~BusyFlag();
  const fs::path& path() const { return path_; }

 private:
  explicit BusyFlag(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// Removes the node's busy flag when it is stale (of a killed varnleague, or of a mailer
// killed during a session): the mailer would leave the node alone until it went.
void ClearStaleFlag(const fs::path& stem);

}  // namespace league
