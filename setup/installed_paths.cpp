#include "setup/installed_paths.h"

#include <system_error>

#include "setup/setup_error.h"

namespace setup {

InstalledPaths PathsBeside(const fs::path& executable) {
  InstalledPaths paths;
  paths.bin = executable.parent_path();
  paths.share = (paths.bin / ".." / "share" / "varnok").lexically_normal();
  return paths;
}

fs::path ThisExecutable() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw SetupError("cannot find this program's own file (/proc/self/exe): " + ec.message());
  return self;
}

}  // namespace setup
