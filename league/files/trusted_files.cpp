/*
 * Judges a file or folder by its owner and mode bits, and turns what fails into a Failure whose
 * text tells the sysop what to change. CheckTrustedFolder looks up the name, makes the folder if
 * asked, rules out links and non-folders, then leaves owner and write bits to CheckTrusted.
 * Nothing is kept between calls.
 */
#include "league/files/trusted_files.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "league/files/failure.h"
#include "platform/os/owners.h"

namespace league {

namespace {

// The users whose files are trusted, the running one first.
bool Trusted(uid_t owner, uid_t& door_owner) {
  const uid_t self = geteuid();
  door_owner = self;
  if (owner == self || owner == 0) return true;
  struct stat home {};
  // Only a root run gets a third owner, that of the current directory: if uid 1000 owns it, files
  // of 1000 pass and those of 1001 do not. When stat fails, only root's files pass.
  if (self == 0 && stat(".", &home) == 0) {
    door_owner = home.st_uid;
    return owner == home.st_uid;
  }
  return false;
}

}  // namespace

void CheckTrusted(const fs::path& path, const platform::FileFacts& facts, std::string_view what) {
  const std::string name = std::string(what) + (what.empty() ? "" : " ") + path.string();
  uid_t door_owner = 0;
  if (!Trusted(facts.owner, door_owner)) {
    const std::string whom =
        geteuid() == 0 && door_owner != 0
            ? "root or " + platform::UserAndNumber(door_owner) + ", the owner of this directory"
            : platform::UserAndNumber(geteuid()) + " or root";
    throw Failure(name + " belongs to " + platform::UserAndNumber(facts.owner) + ", not to " +
                  whom + ": another user may have put it there; remove it, or give it to " +
                  platform::UserAndNumber(door_owner == 0 ? geteuid() : door_owner));
  }
  // 0664 fails on its group bit, 0644 passes.
  if ((facts.mode & (S_IWGRP | S_IWOTH)) != 0)
    throw Failure(name + " may be written by group or others (mode " +
                  platform::ModeText(facts.mode) + "): chmod go-w " + path.string());
}

bool CheckTrustedFolder(const fs::path& path, bool make) {
  auto facts = platform::FactsOfName(path);
  if (!facts && make) {
    // EEXIST is no error: another process may have made the name since the look above, and the
    // checks below judge whatever stands there.
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
      throw Failure("cannot make the folder " + path.string() + ": " + std::strerror(errno));
    facts = platform::FactsOfName(path);
  }
  if (!facts) return false;
  if (S_ISLNK(facts->mode))
    throw Failure(path.string() +
                  " is a symbolic link: varnleague keeps its files in a folder of its own there; "
                  "remove the link");
  if (!S_ISDIR(facts->mode))
    throw Failure(path.string() + " is not a folder (" + platform::KindOfFile(facts->mode) +
                  "): remove it");
  CheckTrusted(path, *facts, "the folder");
  return true;
}

}  // namespace league
