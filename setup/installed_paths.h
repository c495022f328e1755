#pragma once
// Where the installed programs and shared files are, found from varnok-setup's own place:
// the programs beside it (/usr/bin from the package, /usr/local/bin after make install,
// the build tree), the shared files in ../share/varnok from there.
#include <filesystem>
#include <string_view>

namespace setup {

namespace fs = std::filesystem;

struct InstalledPaths {
  fs::path bin;    // varnok-setup's directory, and varn10's, varnkill's, varnwatch's
  fs::path share;  // VARN.ANS, VARN.CFG.example, varn10-node
  fs::path Program(std::string_view name) const { return bin / name; }
};

InstalledPaths PathsBeside(const fs::path& executable);

// This program's own file (/proc/self/exe); throws SetupError when it cannot be read.
// When that is the dynamic loader, which started the program as `ld.so PROGRAM` (as the
// cross builds' tests run it under qemu-user), the program is `argv0`.
fs::path ThisExecutable(const char* argv0);

}  // namespace setup
