#pragma once
// The benchmark programs' one output format: a "figure<TAB>value<TAB>unit" line per
// figure, flushed at once, which tools/run-bench.sh makes into the table; and the clock
// and median the timing benchmarks share.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The middle value (the upper one of an even count); -1 for none.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

inline void Report(const std::string& figure, double value, const char* unit) {
  std::printf("%s\t%.6g\t%s\n", figure.c_str(), value, unit);
  std::fflush(stdout);
}

}  // namespace bench
