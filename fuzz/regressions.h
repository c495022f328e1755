#pragma once
// The inputs a fuzz target once failed on, kept in fuzz/regressions/<target>/ so that the
// regression tests replay them through the normal build.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace varnok_fuzz {

struct Regression {
  std::string name;
  std::string bytes;
};

// Every file of one folder, in name order (none when the folder does not exist).
inline std::vector<Regression> InputsIn(const std::filesystem::path& dir) {
  std::vector<Regression> found;
  if (!std::filesystem::is_directory(dir)) return found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    found.push_back({entry.path().filename().string(),
                     {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  std::sort(found.begin(), found.end(),
            [](const Regression& a, const Regression& b) { return a.name < b.name; });
  return found;
}

// Every kept input of a target.
inline std::vector<Regression> Regressions(const std::filesystem::path& source_dir,
                                           const std::string& target) {
  return InputsIn(source_dir / "fuzz" / "regressions" / target);
}

// A target's kept inputs, then its seeds (fuzz/corpus/<target>/).
inline std::vector<Regression> RegressionsAndSeeds(const std::filesystem::path& source_dir,
                                                   const std::string& target) {
  std::vector<Regression> inputs = Regressions(source_dir, target);
  for (Regression& seed : InputsIn(source_dir / "fuzz" / "corpus" / target))
    inputs.push_back(std::move(seed));
  return inputs;
}

// Runs one kept input through a target's RunOne; the broken invariant's text, or "".
template <typename Target>
std::string Replay(Target target, const std::string& bytes) {
  try {
    target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  } catch (const InvariantBroken& e) {
    return e.what();
  }
  return "";
}

}  // namespace varnok_fuzz
