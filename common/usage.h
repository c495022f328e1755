#pragma once
// --help and --version as the first word of a program's command line: the usage or the
// version on standard output and exit code 0, before anything else runs, so no file,
// terminal or signal is touched. Any other first word starts the program as usual.
#include <cstdio>
#include <optional>
#include <string_view>

namespace common {

// The Varnok release the programs belong to (the build's project version).
std::string_view VarnokVersion();

// The exit code when argv[1] is --help or --version (0, or 1 when the text could not be
// written), after writing `usage` or "<program> (Varnok) <version>" to `out`; nothing
// when the program is to start as usual. Plain C output: a program that links no C++
// streams keeps their start-up code (and its memory) out of every session.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view program,
                                       std::string_view usage, std::FILE* out = stdout);

}  // namespace common
