#pragma once
// The benchmark programs' one output format: a "figure<TAB>value<TAB>unit" line per
// figure, flushed at once, which tools/run-bench.sh makes into the table.
#include <cstdio>
#include <string>

namespace bench {

inline void Report(const std::string& figure, double value, const char* unit) {
  std::printf("%s\t%.6g\t%s\n", figure.c_str(), value, unit);
  std::fflush(stdout);
}

}  // namespace bench
