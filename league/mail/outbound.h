#pragma once
// The BinkleyTerm-style outbound (BSO) that binkd and the other BSO mailers send from.
// For a node in the outbound's own zone everything lies in the outbound folder under the
// node's net and node as eight hex digits (21:1/100 -> "00010064"); another zone has the
// folder "<outbound>.<zone as three hex digits>"; a point has a folder "<net node>.pnt"
// and the name "0000<point>". Beside that name:
//  - the flow file "<name>.flo" (".clo" crash, ".hlo" hold, ".dlo" direct): one file to
//    send per line, "^" in front meaning "delete it once sent";
//  - the busy flag "<name>.bsy" (busy_flag.h).
// A file is put into the outbound whole (written under another name and renamed), and
// its flow line is added only while the busy flag is held.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "league/files/address.h"
#include "league/files/config.h"
#include "league/mail/busy_flag.h"

namespace league {

namespace fs = std::filesystem;

// The outbound's path of a node without extension (".../00010064").
fs::path NodeStem(const fs::path& outbound, int outbound_zone, const Address& node);
std::string FlowExtension(Flavour flavour);

// How a file varnleague makes is made. A file in the mailer's folders (the outbound)
// gets mode 0666 less the umask and the folder's group: the mailer may be another user of
// that group (binkd rewrites a flow file it sends from). A file of the door's directory
// gets 0644 less the umask. A file put in the place of another keeps that one's mode and
// group (and, for root, its owner).
enum class FileMode { kShared, kOwn };

// A new file, made exclusively and through no link, as `mode` says; -1 with errno set when
// it cannot be made.
int CreateNewFile(const fs::path& path, FileMode mode);
// The folder and those above it that are missing, each in the group of the one it is in.
void MakeFolders(const fs::path& folder);
// A name for a temporary file beside `target`: ".<name>.<pid>.<n>.tmp".
fs::path TemporaryBeside(const fs::path& target);

// Removes what a killed varnleague left half-written in the folder: its temporary files
// (".<name>.<pid>.<n>.tmp") of a process that no longer runs, a minute old or more.
void RemoveStaleTemporaries(const fs::path& folder);

// A flow file is read and written only as a plain file, through no link, of one name (a
// hard link to another file is not appended to), of at most kMaxFlowFileBytes; Failure
// otherwise.
inline constexpr size_t kMaxFlowFileBytes = 4 * 1024 * 1024;

// True when the flow file lists `file` (with or without a "^", "#" or "~" in front).
bool FlowFileLists(const fs::path& flow_file, const fs::path& file);
// Adds "^<absolute path of file>" to the flow file unless it lists the file already. Call
// it only while holding the node's busy flag. Not flushed to the disk: SyncFileSystem
// does that for all the work of a run at once.
void ListInFlowFile(const fs::path& flow_file, const fs::path& file);

// Takes the file's lines out of the flow file, the others kept byte for byte (the flow
// file goes when nothing but blank lines is left).
// Only while holding the node's busy flag. Not flushed.
void UnlistFromFlowFile(const fs::path& flow_file, const fs::path& file);

// Makes `target` a name of `source` (a hard link, or a copy made as kShared across file
// systems), replacing what stood there, without a moment in which `target` is half there.
void PutFileAs(const fs::path& source, const fs::path& target);
// `bytes` put at `target` whole: written under a temporary name made as `mode` says (or
// as the file it replaces), renamed. Not flushed.
void PutBytesAs(const fs::path& target, std::string_view bytes, FileMode mode);

// Everything written on the file system that holds `path` reaches the disk.
void SyncFileSystem(const fs::path& path);

}  // namespace league
