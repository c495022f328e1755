#pragma once
// DOS names on a case-sensitive file system, atomic rewrites and advisory locks.
// Every failure is thrown as common::BasicError with the error number the door's error
// trap expects (53 not found, 57 device I/O, 61 disk full, 64 bad name, 70 permission
// denied, 75 path/file access, 76 path not found).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/basic_error.h"

namespace platform {

namespace fs = std::filesystem;

// The error number for an errno value.
int ErrorNumberFromErrno(int errno_value);

// The directory a DOS drive letter stands for: VARNOK_DRIVE_<letter> when set
// (VARNOK_DRIVE_C=/srv/bbs), otherwise the root directory.
fs::path DriveDirectory(char letter);

// A DOS path ("C:\PCB\PCBOARD.SYS", "..\gen\TOPLIST", "door.sys", "/bbs/DOOR.SYS")
// resolved component by component: the exact name when it exists, otherwise the one
// entry that matches without regard to case. Relative paths start at the current
// directory. nullopt when some component does not exist.
std::optional<fs::path> ResolveExisting(std::string_view dos_path);

// The same for a file that is about to be written: the directory must exist (resolved
// as above); the last component is the existing entry of any case, or the name as
// written. Throws BasicError 76 when the directory does not exist.
fs::path ResolveForWrite(std::string_view dos_path);

// A data file named without a path, in the current directory, in any case.
std::optional<fs::path> FindDataFile(std::string_view name);
// Where that data file is or would be written (the existing entry, else the name).
fs::path DataFilePath(std::string_view name);

// Whole-file reads and writes.
std::string ReadWholeFile(const fs::path& path);  // throws 53, 70, ...
// Written to a temporary file in the same directory, flushed to disk and renamed over
// the old one: never half-written. The new file keeps the old one's owner, group and mode
// (given to the temporary file before the rename), so a run as root leaves the BBS's
// user's file that user's. Another user's file, which only root could give back, is
// refused (70) with one line saying who should run the program, and left as it is. A group
// the running user is not in stays behind: the file is then the user's own, in its group.
// A new file that root makes in another user's directory is that user's (and the
// directory's group's), as is one AppendToFile makes.
void WriteFileAtomic(const fs::path& path, std::string_view bytes);
// The file just made at `fd` in the directory `dir` given, when this process is root, to
// the directory's owner and group unless that is root too (so that what root makes by
// hand in the BBS's user's directory stays usable by that user); otherwise left alone.
void GiveNewFileToTheDirectorysOwner(int fd, const fs::path& dir);
// Created when missing. All of `bytes` or nothing: an append that fails halfway (a full
// disk) is cut back off before the failure is thrown.
// Replaces what another program reads at `path` (a drop file the BBS reads back): a
// symbolic link is followed and its target replaced, atomically in the target's own
// directory; a file with other hard links, or in a directory the program may not write,
// is rewritten in place (a rename would cut the links or fail), and so is another user's
// file (a rename would take it from its owner); a file the program may not write is
// refused (70) and left as it is. Anything else as WriteFileAtomic.
void ReplaceFileContents(const fs::path& path, std::string_view bytes);
void AppendToFile(const fs::path& path, std::string_view bytes);
// Bytes at an offset, in place, the rest of the file untouched (record files).
std::string ReadAt(const fs::path& path, uint64_t offset, size_t size);  // short at end
void WriteAt(const fs::path& path, uint64_t offset, std::string_view bytes);
void RemoveFile(const fs::path& path);  // missing is not an error

// A text file opened for reading line by line (the configuration file stays open
// between the framework's lines and the game's).
class LineReader {
 public:
  explicit LineReader(const fs::path& path);  // throws BasicError
  // The next line without its CR LF or LF; nullopt at the end of the file.
  std::optional<std::string> Next();
  bool AtEnd() const;
  void Close();
  bool IsOpen() const { return open_; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  bool open_ = false;
};

}  // namespace platform
