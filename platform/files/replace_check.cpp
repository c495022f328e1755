#include "platform/files/replace_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/basic_error.h"
#include "platform/files/files.h"
#include "platform/os/owners.h"

namespace platform {

namespace {

namespace err = common::error;

// "it belongs to root (uid 0), mode 0755"
std::string OwnerAndMode(const struct stat& st) {
  return "it belongs to " + UserAndNumber(st.st_uid) + ", mode " + ModeText(st.st_mode);
}

std::string Me() {
  return "user " + UserAndNumber(geteuid());
}

// Whether this process may use the file `mode` way, as its effective user; the reason
// when it may not.
std::optional<AccessProblem> AccessFor(const std::filesystem::path& path, int mode,
                                       const struct stat& st, const char* doing) {
  if (faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) return std::nullopt;
  const int saved = errno;
  if (saved == EROFS)
    return AccessProblem{err::kPermissionDenied, path.string() + " is on a read-only file system"};
  return AccessProblem{
      ErrorNumberFromErrno(saved),
      Me() + " may not " + doing + " " + path.string() + " (" + OwnerAndMode(st) + ")"};
}

}  // namespace

std::optional<AccessProblem> DirectoryWriteProblem(const std::filesystem::path& directory) {
  struct stat st {};
  if (stat(directory.c_str(), &st) != 0) {
    const int saved = errno;
    return AccessProblem{ErrorNumberFromErrno(saved),
                         "the directory " + directory.string() + ": " + std::strerror(saved)};
  }
  // New files, the temporary files of every rewrite and the lock files are made there.
  return AccessFor(directory, W_OK | X_OK, st, "create files in the directory");
}

std::optional<AccessProblem> FileUseProblem(const std::filesystem::path& path, FileUse use) {
  struct stat st {};
  const int found = use == FileUse::kLock ? lstat(path.c_str(), &st) : stat(path.c_str(), &st);
  if (found != 0) {
    const int saved = errno;
    if (saved == ENOENT) return std::nullopt;
    return AccessProblem{ErrorNumberFromErrno(saved), path.string() + ": " + std::strerror(saved)};
  }
  if (!S_ISREG(st.st_mode))
    return AccessProblem{err::kPathFileAccess, path.string() + " is not a plain file"};
  if (auto problem = AccessFor(path, R_OK, st, "read")) return problem;
  if (use == FileUse::kReplaceAndAppend) {
    if (auto problem = AccessFor(path, W_OK, st, "write")) return problem;
  }
  if ((use == FileUse::kReplace || use == FileUse::kReplaceAndAppend) && geteuid() != 0) {
    // The new file gets the old one's owner before it replaces it, which only root may
    // give to another user's file. (A group this user is not in falls back to its own:
    // the rewrite keeps the owner and the mode.)
    if (st.st_uid != geteuid())
      return AccessProblem{err::kPermissionDenied, path.string() + " belongs to " +
                                                       UserAndNumber(st.st_uid) + ": " + Me() +
                                                       " cannot replace it keeping its owner"};
  }
  return std::nullopt;
}

}  // namespace platform
