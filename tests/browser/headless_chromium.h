#pragma once
// Debian's chromium, run headless from its command line as the tests' browser: a page's
// DOM as the browser built it (--dump-dom), and its screenshot at a window size
// (--screenshot), each run with a profile folder of its own and nothing fetched.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace browser_test {

namespace fs = std::filesystem;

// VARNOK_CHROMIUM when set, else chromium or chromium-browser on PATH; nullopt when none.
std::optional<fs::path> FindChromium();

struct Window {
  int width = 0;
  int height = 0;
};

// An RGB picture, 3 bytes a pixel, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

class HeadlessChromium {
 public:
  // `work`: a folder of the test's for profiles and screenshots.
  HeadlessChromium(fs::path chromium, fs::path work);

  // The page's DOM serialized after it loaded; throws std::runtime_error when chromium fails.
  std::string DumpDom(const fs::path& page, Window window);
  // The window's pixels at one pixel per CSS pixel, scroll bars hidden.
  Picture Screenshot(const fs::path& page, Window window);

 private:
  std::string Run(std::vector<std::string> args);

  fs::path chromium_;
  fs::path work_;
  int runs_ = 0;
};

// A PNG file read whole (libpng); throws std::runtime_error.
Picture ReadPng(const fs::path& path);

}  // namespace browser_test
