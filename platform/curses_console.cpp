/*
 * Ignores its three arguments and returns what MakeHeadlessConsole makes.
 */
#include "platform/local_console.h"

namespace platform {

std::unique_ptr<LocalConsole> MakeLocalConsole(int, int, bool) {
  return MakeHeadlessConsole();
}

}  // namespace platform
