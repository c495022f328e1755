/*
 * Looks over the door's directory, files and folders and returns what may trouble the door as
 * warnings, without changing anything on disk. DoorUserOf settles whose door it is; DoorChecks
 * then runs the single checks, which append to one vector, so the order of the calls is the order
 * the sysop reads. Questions of access go to the system only when this program runs as the door's
 * user, because the answer holds for the running process alone. Otherwise owner and mode must do.
 */
#include "setup/door_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "common/score_file.h"
#include "platform/files/files.h"
#include "platform/os/owners.h"
#include "setup/checked_text.h"

namespace setup {

namespace {

// CheckFile asks only after links and plain files are dealt with, so the last line is for a kind
// none of the tests knows.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "no plain file";
}

// Whether the user this program runs as is the door's user, whose rights access() tells.
bool RunningAsTheDoorUser(const DoorUser& user) {
  // A door user without a known uid never matches, so the callers may use *user.uid once this is
  // true.
  return user.uid && *user.uid == geteuid();
}

// The problems of one file the door reads or writes, each a warning.
void CheckFile(const fs::path& path, const DoorUser& user, std::vector<std::string>& warnings) {
  struct stat st {};
  // lstat describes a link itself; stat would follow it, and the link branch below would never be
  // reached. A file that is not there brings no warning.
  if (lstat(path.c_str(), &st) != 0) return;
  const std::string shown = Shown(path.string());
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    // With the error code a failure does not throw; the warning then just leaves out where the
    // link leads.
    const fs::path target = fs::read_symlink(path, ec);
    std::string warning = shown + " is a symbolic link" +
                          (ec ? std::string() : " to " + Shown(target.string())) +
                          ", not a file of the door's own: the door would use whatever it "
                          "points to";
    // access follows the link, so this is about the target, and a link that leads nowhere fails
    // too.
    if (RunningAsTheDoorUser(user) && access(path.c_str(), R_OK) != 0)
      warning += " (and " + user.name + " cannot even read that)";
    warnings.push_back(warning +
                       ". Remove the link and run varnok-setup again to make the file anew, "
                       "or put the file itself in its place.");
    // Ends here because st describes the link: its owner and mode would say nothing about the file
    // behind it.
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    warnings.push_back(shown + " is " + KindOf(st.st_mode) +
                       ", which the door cannot use: remove it and run varnok-setup again.");
    return;
  }
  // Without a known uid there is nothing to compare. This test and the next are independent, so
  // one file can bring two warnings.
  if (user.uid && st.st_uid != *user.uid) {
    warnings.push_back(shown + " belongs to " + platform::UserName(st.st_uid) + ", not to " +
                       user.name +
                       ", the user the door runs as: the door may not be able to use it (it "
                       "never replaces another user's file). As root: chown " +
                       user.name + ": " + shown);
  }
  if ((st.st_mode & S_IWOTH) != 0) {
    warnings.push_back(shown + " may be written by every user of the machine (mode " +
                       platform::ModeText(st.st_mode) + "): chmod o-w " + shown);
  }
}

// The door cannot keep a game where it cannot rename a new file into place.
void CheckDirectory(const fs::path& directory, const DoorUser& user,
                    std::vector<std::string>& warnings) {
  struct stat st {};
  if (!RunningAsTheDoorUser(user) || stat(directory.c_str(), &st) != 0) return;
  // Renaming a file into a directory takes the right to write it and to search it. AT_EACCESS asks
  // for the effective user, the one RunningAsTheDoorUser compared.
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return;
  const std::string shown = Shown(directory.string());
  // Chooses the remedy: an owner can change the mode alone, while a directory of another user
  // needs root to hand it over.
  const bool theirs = st.st_uid == *user.uid;
  warnings.push_back(
      "the door cannot save a game in " + shown + ": " +
      (theirs ? "its mode (" + platform::ModeText(st.st_mode) + ") keeps " + user.name +
                    " from writing it"
              : "it belongs to " + platform::UserName(st.st_uid) + " and " + user.name +
                    " may not write it") +
      ", yet the door replaces each of its files by renaming a new one into it. " +
      (theirs ? "chmod u+w " + shown : "As root: chown " + user.name + ": " + shown));
}

// The folder a path names its file in, as the door finds it (in any case, DOS drives),
// or nullopt when it does not exist. Paths with the BBS's environment codes are not
// looked at: their folder is known only when the door runs.
bool FolderMissing(const std::string& path) {
  if (path.find('%') != std::string::npos) return false;
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return false;
  // A slash at 0 means the root, which substr(0, 0) would turn into an empty name: /DOOR.SYS gives
  // /, /bbs/node1/DOOR.SYS gives /bbs/node1.
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  const auto found = platform::ResolveExisting(folder);
  struct stat st {};
  // found is tested first because the stat needs its value. Something other than a directory under
  // that name counts as missing too.
  return !found || stat(found->c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

void CheckDropFileFolders(const SetupOptions& options, std::vector<std::string>& warnings) {
  const std::vector<std::string> drop_files = NodeDropFiles(options);
  // Holds node numbers, which start at 1, not indexes: drop_files[0] is node 1's.
  std::vector<int> missing;
  for (size_t i = 0; i < drop_files.size(); ++i)
    if (FolderMissing(drop_files[i])) missing.push_back(static_cast<int>(i) + 1);
  if (missing.empty()) return;
  const std::string& first = drop_files[static_cast<size_t>(missing.front() - 1)];
  // The path has a slash, or FolderMissing would not have reported it.
  const std::string folder = Shown(first.substr(0, first.find_last_of("/\\")));
  // One warning covers all nodes. If the folders of nodes 2 and 3 are missing, it speaks of 2
  // nodes and shows node 2's folder as the first.
  std::string warning = missing.size() == 1
                            ? "the folder of node " + std::to_string(missing.front()) +
                                  "'s drop file, " + folder + ", does not exist (yet)"
                            : "the folders of " + std::to_string(missing.size()) +
                                  " nodes' drop files do not exist (yet), node " +
                                  std::to_string(missing.front()) + "'s " + folder + " the first";
  warnings.push_back(warning +
                     ": check --drop-file, unless the BBS makes them when a node first runs "
                     "the door.");
}

void CheckBulletinFolder(const SetupOptions& options, const DoorUser& user,
                         std::vector<std::string>& warnings) {
  const std::string& bulletin = options.bulletin;
  // max keeps the slash of the root: for /news.txt the last slash is at 0, and one character still
  // gives /.
  const std::string folder = bulletin.substr(0, std::max<size_t>(1, bulletin.find_last_of("/\\")));
  if (FolderMissing(bulletin)) {
    warnings.push_back("the bulletin's folder " + Shown(folder) +
                       " does not exist: make it, or give --bulletin a path in a folder the "
                       "door may write.");
    return;
  }
  const auto found = platform::ResolveExisting(folder);
  std::error_code ec;
  // equivalent compares what the paths lead to, not their spelling. On an error it returns false,
  // and the folder gets its own test below.
  if (found && fs::equivalent(*found, options.directory, ec)) return;  // checked as the directory
  if (found && RunningAsTheDoorUser(user) &&
      faccessat(AT_FDCWD, found->c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    warnings.push_back(user.name + " may not write the bulletin's folder " + Shown(folder) +
                       ": the door cannot write its bulletin there.");
}

}  // namespace

DoorUser DoorUserOf(const fs::path& directory, uid_t running_as) {
  struct stat st {};
  // The directory's owner is taken before the user running this: root setting up a directory of
  // uid 1001 gets 1001. A directory owned by root tells nothing about the door's user and is
  // passed over.
  if (stat(directory.c_str(), &st) == 0 && st.st_uid != 0)
    return {st.st_uid, platform::UserName(st.st_uid)};
  if (running_as != 0) return {running_as, platform::UserName(running_as)};
  // Root runs this and the directory gives no other user. The name serves the texts only; with no
  // uid the owner and access tests are skipped.
  return {std::nullopt, "bbs"};
}

std::vector<std::string> DoorChecks(const SetupOptions& options,
                                    const std::vector<FileOutcome>& outcomes,
                                    const DoorUser& user) {
  std::vector<std::string> warnings;
  CheckDirectory(options.directory, user, warnings);
  for (const FileOutcome& outcome : outcomes) {
    // The data files are found in any case, as the door finds them.
    const auto found = platform::ResolveExisting((options.directory / outcome.name).string());
    // When nothing is found, the exact name is still tried, as lstat can see a link that leads
    // nowhere.
    CheckFile(found ? *found : options.directory / outcome.name, user, warnings);
  }
  // Looked at only where they exist; a missing one is no problem to report.
  for (const std::string_view name : {common::kScoreFileName, common::kWinnersFileName})
    if (const auto found = platform::ResolveExisting((options.directory / name).string()))
      CheckFile(*found, user, warnings);
  if (const auto bulletin = platform::ResolveExisting(options.bulletin))
    CheckFile(*bulletin, user, warnings);
  CheckBulletinFolder(options, user, warnings);
  CheckDropFileFolders(options, warnings);
  return warnings;
}

}  // namespace setup
