#pragma once
// varnwatch without a node number: the nodes running in the current directory.
#include <cstdio>

#include "varnwatch/trusted_door.h"

namespace varnwatch {

// Prints one line per node whose door answers (node, caller, minutes left, what the
// caller is doing) to `out`; a folder or socket that is not to be trusted (see
// trusted_door.h) is said so on `err` instead. The exit code: 0, or 1 when the folder
// cannot be read or something in it was not to be trusted. A directory without nodes
// says where varnwatch looks (and of -d when none was named).
int ListNodes(std::FILE* out, std::FILE* err, const Asked& asked);

}  // namespace varnwatch
