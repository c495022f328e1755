#pragma once
// The stdio line on descriptors other than 0 and 1 (tests drive it on a
// pseudo-terminal).
#include <memory>

#include "platform/line/caller_line.h"

namespace platform {

std::unique_ptr<CallerLine> MakeStdioLineOn(int in_fd, int out_fd);

}  // namespace platform
