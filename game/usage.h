#pragma once
// varn10 --help and varn10 --version.
#include <iostream>
#include <optional>
#include <string_view>

namespace game {

// The usage: the command-line words of the manual page, on one screen.
extern const std::string_view kUsage;

// The exit code when the first word is --help or --version (the text is on `out`);
// nothing when the door is to start as usual.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv,
                                       std::ostream& out = std::cout);

}  // namespace game
