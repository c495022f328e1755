#pragma once
// What the fuzzers share: a fuzz input taken apart into a few header bytes and the
// files it carries, separated by a line holding only the cut mark.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnok_fuzz {

// The separator between the files of one input: "\n--8<--\n".
inline constexpr std::string_view kCutMark = "\n--8<--\n";

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

  // The next header byte; 0 when the input is used up.
  uint8_t Byte() {
    if (pos_ >= bytes_.size()) return 0;
    return static_cast<uint8_t>(bytes_[pos_++]);
  }

  // What is left after the header bytes.
  std::string_view Rest() const { return bytes_.substr(pos_); }

  // The rest cut into files at each cut mark.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    std::string_view rest = Rest();
    for (;;) {
      const size_t cut = rest.find(kCutMark);
      if (cut == std::string_view::npos) {
        files.emplace_back(rest);
        return files;
      }
      files.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut + kCutMark.size());
    }
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// An invariant that does not hold: the fuzzer stops on it (RunChecked), a regression test
// reports it.
struct InvariantBroken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const char* what) {
  throw InvariantBroken(what);
}
inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Runs one input; a broken invariant stops the fuzzer with its message, which libFuzzer
// then reports as a crash with the input saved.
template <typename Target>
int RunChecked(Target target, const uint8_t* data, size_t size) {
  try {
    target(data, size);
  } catch (const InvariantBroken& e) {
    std::fprintf(stderr, "invariant broken: %s\n", e.what());
    std::abort();
  }
  return 0;
}

}  // namespace varnok_fuzz
