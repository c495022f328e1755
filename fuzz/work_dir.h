#pragma once
// The game's data files live in the current directory: the fuzzers that drive the game's
// readers run in a directory of their own, emptied before every input.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace varnok_fuzz {

// Makes a fresh directory (in /dev/shm when there is one) and enters it. The paths on the
// fuzzer's command line (corpus folders, inputs, artifact prefix, dictionary) are made
// absolute first, so that they still name what they named; crash files land where the
// fuzzer was started.
inline void EnterWorkDirectory(int* argc, char*** argv) {
  static std::vector<std::string> kept;
  static std::vector<char*> args;
  const std::string here = std::filesystem::current_path().string() + "/";
  bool has_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
      const std::string f = flag;
      if (arg.rfind(f, 0) == 0 && arg.size() > f.size() && arg[f.size()] != '/') {
        arg = f + here + arg.substr(f.size());
      }
    }
    if (arg.rfind("-artifact_prefix=", 0) == 0) has_prefix = true;
    if (i > 0 && !arg.empty() && arg[0] != '-' && arg[0] != '/') arg = here + arg;
    kept.push_back(arg);
  }
  if (!has_prefix) kept.push_back("-artifact_prefix=" + here);
  for (auto& arg : kept) args.push_back(arg.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(kept.size());
  *argv = args.data();

  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string dir = std::string(base) + "/varnok-fuzz-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  static std::string work_dir;
  work_dir = dir;
  std::atexit([] { std::filesystem::remove_all(work_dir); });
}

// Removes every file the last input left behind.
inline void EmptyWorkDirectory() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::filesystem::remove_all(entry.path());
  }
}

// Writes a file in the current directory.
inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

}  // namespace varnok_fuzz
