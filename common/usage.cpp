// The --help and --version answers of both programs.
#include "common/usage.h"

#include <string_view>

namespace common {

std::string_view VarnokVersion() {
  return VARNOK_VERSION;
}

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view program,
                                       std::string_view usage, std::ostream& out) {
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view word = argv[1];
  if (word == "--help") {
    out << usage;
  } else if (word == "--version") {
    out << program << " (Varnok) " << VarnokVersion() << '\n';
  } else {
    return std::nullopt;
  }
  out.flush();
  return out ? 0 : 1;
}

}  // namespace common
