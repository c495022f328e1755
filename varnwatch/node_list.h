#pragma once
// varnwatch without a node number: the nodes running in the current directory.
#include <cstdio>

namespace varnwatch {

// Prints one line per node whose door answers (node, caller, minutes left, what the
// caller is doing) to `out`. The exit code: 0, or 1 when the folder cannot be read.
int ListNodes(std::FILE* out);

}  // namespace varnwatch
