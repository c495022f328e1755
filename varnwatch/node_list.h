#pragma once
// varnwatch without a node number: the nodes running in the current directory.
#include <cstdio>

namespace varnwatch {

// Prints one line per node whose door answers (node, caller, minutes left, what the
// caller is doing) to `out`; a folder or socket that is not to be trusted (see
// trusted_door.h) is said so on `err` instead. The exit code: 0, or 1 when the folder
// cannot be read or something in it was not to be trusted.
int ListNodes(std::FILE* out, std::FILE* err);

}  // namespace varnwatch
