#pragma once
// varnleague's usage, for --help (common/usage.h answers --help and --version).
#include <string_view>

namespace league {

// The usage: the command-line words of the manual page, on one screen.
extern const std::string_view kUsage;

}  // namespace league
