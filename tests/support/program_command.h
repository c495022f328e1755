#pragma once
// How a test or benchmark starts one of the project's programs (varn10, varnkill,
// varnwatch, ...) as a child. The tests of a cross build run under an emulator (qemu-user,
// since these machines have no binfmt_misc to start a foreign program by itself), and so
// must every program they start: the emulator's words come first, as CMake's
// cross-compiling emulator gives them (VARNOK_TEST_EMULATOR, empty on a native build).
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// The emulator and its arguments; empty on a native build.
const std::vector<std::string>& EmulatorWords();

// The command that starts `program` with `args`: `file` is what to execve, `words` its
// argument vector. Natively the program's own argv[0] is `name`; under the emulator the
// emulator is argv[0] and the program's path follows its words.
struct ProgramCommand {
  std::string file;
  std::vector<std::string> words;
  // The argument vector for execve, ending in a null pointer; it points into `words`, so
  // it is valid while this command lives unchanged. Build it before fork().
  std::vector<char*> Argv();
};
ProgramCommand CommandFor(const std::filesystem::path& program, const std::string& name,
                          const std::vector<std::string>& args = {});

// A child's environment: this process's own, with `set` on top (each name there replaces
// the inherited one) and the names of `unset` left out. Made before fork(); the pointers
// of Envp point into `lines`.
struct ChildEnvironment {
  std::vector<std::string> lines;
  std::vector<char*> Envp();
};
ChildEnvironment EnvironmentWith(const std::map<std::string, std::string>& set,
                                 std::initializer_list<const char*> unset = {});

// The same command as one line for /bin/sh (std::system, popen), every word quoted.
std::string ShellCommandFor(const std::filesystem::path& program,
                            const std::vector<std::string>& args = {});

}  // namespace testing_support
