#pragma once
// What varnok-setup refuses or cannot do: one line for the sysop, exit code 1.
#include <stdexcept>
#include <string>

namespace setup {

class SetupError : public std::runtime_error {
 public:
  explicit SetupError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace setup
