/*
 * Follows the /proc link to the running program's file and derives the program and share
 * directories from it by path text alone, without checking that either exists.
 */
#include "setup/installed_paths.h"

#include <string>
#include <string_view>
#include <system_error>

#include "setup/setup_error.h"

namespace setup {

InstalledPaths PathsBeside(const fs::path& executable) {
  InstalledPaths paths;
  paths.bin = executable.parent_path();
  paths.share = (paths.bin / ".." / "share" / "varnok").lexically_normal();
  return paths;
}

fs::path ThisExecutable(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw SetupError("cannot find this program's own file (/proc/self/exe): " + ec.message());
  const std::string name = self.filename().string();
  const bool loader = name.rfind("ld-", 0) == 0 && name.find(".so") != std::string::npos;
  // A bare argv0 has no directory to resolve, so without a slash the link's answer stands.
  if (loader && argv0 != nullptr && std::string_view(argv0).find('/') != std::string_view::npos)
    return fs::absolute(argv0, ec).lexically_normal();
  return self;
}

}  // namespace setup
