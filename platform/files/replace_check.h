#pragma once
// Whether this process may rewrite a data file as the programs do (a temporary file in
// the same directory, given the old file's owner, group and mode, renamed over it), asked
// before the work that would be lost if it may not.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// What stands in the way: the error number the error trap shows (70 permission denied,
// 75 not a plain file, ...) and one sentence naming the file or directory and the users.
struct AccessProblem {
  int error = 0;
  std::string text;
};

// The directory must take new files and renames: writable and searchable by this
// process's user. nullopt when it is.
std::optional<AccessProblem> DirectoryWriteProblem(const std::filesystem::path& directory);

// How a program uses an existing file:
enum class FileUse {
  kRead,              // read only
  kReplace,           // read, and replaced by rename keeping its owner
  kReplaceAndAppend,  // the same, and appended to in place
  kLock,              // a lock file: opened for reading, never through a link
};
// What stands in the way of that use of the file at `path`; nullopt when nothing does,
// also when the file does not exist (DirectoryWriteProblem covers its creation). Keeping
// the owner takes root, or a file of this process's user.
std::optional<AccessProblem> FileUseProblem(const std::filesystem::path& path, FileUse use);

}  // namespace platform
