#pragma once
// The two ways league work fails: a run that cannot go on (a missing key, a broken
// configuration: varnleague ends with exit status 1 and this one line), and a packet that
// is refused (it goes to bad/ with this reason, and the run goes on).
#include <stdexcept>
#include <string>

namespace league {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace league
