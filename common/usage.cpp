// The --help and --version answers of both programs.
#include "common/usage.h"

#include <string>
#include <string_view>

namespace common {

std::string_view VarnokVersion() {
  return VARNOK_VERSION;
}

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view program,
                                       std::string_view usage, std::FILE* out) {
  // argv[1] may be read only when argc is at least 2.
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view word = argv[1];
  std::string text;
  if (word == "--help") {
    text = usage;
  } else if (word == "--version") {
    text = std::string(program) + " (Varnok) " + std::string(VarnokVersion()) + "\n";
  } else {
    // Only the exact words match, so "--HELP" starts the program.
    return std::nullopt;
  }
  // fwrite may only fill the buffer, so a full disk can first show at fflush; both must succeed
  // for exit code 0.
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return written && std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace common
