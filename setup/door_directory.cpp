#include "setup/door_directory.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

#include "common/basic_error.h"
#include "platform/files/files.h"
#include "setup/setup_error.h"

namespace setup {

namespace {

using What = FileOutcome::What;

std::string Line(const std::string& text) {
  return text + "\r\n";
}

// The directory's entry of that name in any case, as the door finds its data files.
bool ExistsInAnyCase(const fs::path& directory, const std::string& name) {
  return platform::ResolveExisting((directory / name).string()).has_value();
}

// The file written whole under a temporary name, then linked into place: a link never
// replaces an entry, so a file someone made meanwhile (a node of the door starting its
// own day log) stays. False when the name is taken.
bool CreateNew(const fs::path& path, const std::string& bytes) {
  const fs::path temporary =
      path.parent_path() / ("." + path.filename().string() + ".setup." + std::to_string(getpid()));
  // Made by root in the BBS's user's directory, it is that user's (see WriteFileAtomic).
  platform::WriteFileAtomic(temporary, bytes);
  const bool linked = link(temporary.c_str(), path.c_str()) == 0;
  const int link_errno = errno;
  unlink(temporary.c_str());
  if (!linked && link_errno != EEXIST)
    throw SetupError("cannot make " + path.string() + ": " + std::strerror(link_errno));
  // The new name reaches the disk with its directory.
  const int directory = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return linked;
}

FileOutcome DataFile(const fs::path& directory, const std::string& name, const std::string& bytes) {
  if (ExistsInAnyCase(directory, name)) return {name, What::kKept};
  return {name, CreateNew(directory / name, bytes) ? What::kMade : What::kKept};
}

FileOutcome ConfigFile(const fs::path& directory, const std::string& name, const std::string& bytes,
                       bool force) {
  // The door opens its configuration file by the exact name its command line gives.
  const fs::path path = directory / name;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) {
    if (CreateNew(path, bytes)) return {name, What::kMade};
  }
  if (!fs::is_regular_file(fs::symlink_status(path, ec)))
    throw SetupError(path.string() + " is there but is no plain file: it is left alone");
  if (platform::ReadWholeFile(path) == bytes) return {name, What::kSame};
  if (!force) return {name, What::kKept};
  platform::WriteFileAtomic(path, bytes);
  return {name, What::kReplaced};
}

}  // namespace

FileOutcome PutConfigFile(const fs::path& directory, const std::string& name,
                          const std::string& bytes, bool force) {
  try {
    return ConfigFile(directory, name, bytes, force);
  } catch (const common::BasicError& e) {
    throw SetupError(e.what());
  }
}

std::string ConfigFileName(int node) {
  return "VARN" + std::to_string(node) + ".CFG";
}

std::string ConfigFileText(const SetupOptions& options, int node, const std::string& drop_file) {
  std::string text = Line(drop_file) + Line(options.bbs_name) + Line(options.sysop_first_name) +
                     Line(options.sysop_last_name);
  // GTUSER.BBS names neither port nor node: lines 5 and 6 of the configuration do.
  if (options.drop_kind == DropKind::kGtuserBbs) text += Line("1") + Line(std::to_string(node));
  return text + Line("0," + std::to_string(options.games_per_day) + "," + options.bulletin);
}

std::string DayLogText(const std::string& today) {
  return Line("\"" + today + "\",\"SysOp\",0");
}

std::vector<FileOutcome> MakeDoorDirectory(const SetupOptions& options,
                                           const std::string& instructions,
                                           const std::string& today) {
  const fs::path& directory = options.directory;
  // The drop files of all nodes first: a node the drop file cannot name stops the run
  // before anything is written.
  const std::vector<std::string> drop_files = NodeDropFiles(options);
  std::error_code ec;
  if (fs::exists(directory, ec) && !fs::is_directory(directory, ec))
    throw SetupError(directory.string() + " is there but is no directory");
  fs::create_directories(directory, ec);
  if (ec) throw SetupError("cannot make the directory " + directory.string() + ": " + ec.message());

  std::vector<FileOutcome> outcomes;
  try {
    outcomes.push_back(DataFile(directory, "VARN.ANS", instructions));
    outcomes.push_back(DataFile(directory, "VARN.USR", DayLogText(today)));
    for (int node = 1; node <= options.nodes; ++node) {
      outcomes.push_back(ConfigFile(directory, ConfigFileName(node),
                                    ConfigFileText(options, node, drop_files[node - 1]),
                                    options.force));
    }
  } catch (const common::BasicError& e) {
    throw SetupError(e.what());
  }
  return outcomes;
}

}  // namespace setup
