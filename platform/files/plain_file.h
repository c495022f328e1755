#pragma once
// Files taken as plain files only, from folders others may write too (a door directory
// open to every user, a mailer's outbound): a file is opened without blocking (a FIFO
// named there cannot hold the program), through no symbolic link unless asked, checked
// with fstat to be a plain file, and read no further than its bound (a link to /dev/zero
// or a sparse 4 GiB file costs a read of the bound, no more). What was read comes with
// what fstat said of the very file opened, so that the caller judges that file and not
// the name again. Appends go the same way.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/basic_error.h"

namespace platform {

namespace fs = std::filesystem;

// What fstat (or lstat) said of a file.
struct FileFacts {
  uint64_t device = 0;
  uint64_t inode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;  // type and permission bits
  uint64_t links = 0;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since 1970
  bool SameFile(const FileFacts& other) const {
    return device == other.device && inode == other.inode;
  }
};

// What stood in the way of reading a plain file.
enum class PlainFileProblem { kMissing, kLink, kNotPlain, kTooLarge, kUnreadable };

class PlainFileError : public common::BasicError {
 public:
  PlainFileError(PlainFileProblem problem, int number, const std::string& what)
      : common::BasicError(number, what), problem_(problem) {}
  PlainFileProblem problem() const { return problem_; }

 private:
  PlainFileProblem problem_;
};

struct PlainFileOptions {
  bool follow_link = false;   // a symbolic link at the name is followed (a sysop's own file)
  bool cut_at_limit = false;  // a longer file gives its first `limit` bytes, not an error
};

struct PlainFile {
  std::string bytes;
  FileFacts facts;
};

// The file's bytes, at most `limit` of them; PlainFileError otherwise: "X is a symbolic
// link", "X is not a plain file (a FIFO)", "X is larger than N bytes", "cannot read X:
// ...", or missing (53, 76).
PlainFile ReadPlainFile(const fs::path& path, size_t limit, PlainFileOptions options = {});
// The same, nullopt when there is no such file.
std::optional<PlainFile> ReadPlainFileIfThere(const fs::path& path, size_t limit,
                                              PlainFileOptions options = {});

// Appends all of `bytes` or nothing (a failed write is cut back off) to the plain file at
// `path`, created with mode 0666 less the umask when missing, never through a link;
// flushed. PlainFileError or BasicError when it cannot.
void AppendToPlainFile(const fs::path& path, std::string_view bytes);

// What lstat says of the name itself (a link as a link); nullopt when there is none.
std::optional<FileFacts> FactsOfName(const fs::path& path);
// "a FIFO", "a directory", ...: a file's kind for a message.
std::string KindOfFile(mode_t mode);

}  // namespace platform
