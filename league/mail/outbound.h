#pragma once
// The BinkleyTerm-style outbound (BSO) that binkd and the other BSO mailers send from.
// For a node in the outbound's own zone everything lies in the outbound folder under the
// node's net and node as eight hex digits (21:1/100 -> "00010064"); another zone has the
// folder "<outbound>.<zone as three hex digits>"; a point has a folder "<net node>.pnt"
// and the name "0000<point>". Beside that name:
//  - the flow file "<name>.flo" (".clo" crash, ".hlo" hold, ".dlo" direct): one file to
//    send per line, "^" in front meaning "delete it once sent";
//  - the busy flag "<name>.bsy", made with O_EXCL: whoever holds it works on that node's
//    outbound, and mailers and other programs leave the node alone meanwhile.
// A file is put into the outbound whole (written under another name and renamed), and
// its flow line is added only while the busy flag is held.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "league/files/address.h"
#include "league/files/config.h"

namespace league {

namespace fs = std::filesystem;

// The outbound's path of a node without extension (".../00010064").
fs::path NodeStem(const fs::path& outbound, int outbound_zone, const Address& node);
std::string FlowExtension(Flavour flavour);

// The node's busy flag, held while it lives. The flag's file holds "<pid> varnleague
// <boot id>", so that one left by a varnleague that was killed (or by a machine that
// went down) is known as stale and taken over; anyone else's flag is left alone.
class BusyFlag {
 public:
  // nullopt when the node is busy (another program holds its flag). Failure when the
  // flag cannot be made for another reason (no such folder and none can be made, no
  // permission).
  static std::optional<BusyFlag> TryTake(const fs::path& stem);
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

// Removes the node's busy flag when it is a stale one of ours (a run that was killed
// after listing its files): the mailer would leave the node alone until it went.
void ClearStaleFlag(const fs::path& stem);
// Removes what a killed varnleague left half-written in the folder: its temporary files
// (".<name>.<pid>.<n>.tmp") of a process that no longer runs, a minute old or more.
void RemoveStaleTemporaries(const fs::path& folder);

// True when the flow file lists `file` (with or without a "^", "#" or "~" in front).
bool FlowFileLists(const fs::path& flow_file, const fs::path& file);
// Adds "^<absolute path of file>" to the flow file unless it lists the file already. Call
// it only while holding the node's busy flag. Not flushed to the disk: SyncFileSystem
// does that for all the work of a run at once.
void ListInFlowFile(const fs::path& flow_file, const fs::path& file);

// Takes the file's lines out of the flow file (the flow file goes when nothing is left).
// Only while holding the node's busy flag. Not flushed.
void UnlistFromFlowFile(const fs::path& flow_file, const fs::path& file);

// Makes `target` a name of `source` (a hard link, or a copy across file systems),
// replacing what stood there, without a moment in which `target` is half there.
void PutFileAs(const fs::path& source, const fs::path& target);
// `bytes` put at `target` whole: written under a temporary name, renamed. Not flushed.
void PutBytesAs(const fs::path& target, std::string_view bytes);

// Everything written on the file system that holds `path` reaches the disk.
void SyncFileSystem(const fs::path& path);

}  // namespace league
