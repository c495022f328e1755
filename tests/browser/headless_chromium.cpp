/*
 * Finds a chromium program and runs it once for each DOM dump or screenshot a test asks for.
 * DumpDom and Screenshot add their own arguments and go through Run, which supplies the common
 * ones, a numbered profile folder and the environment. A screenshot comes back as a PNG file in
 * the work folder, which ReadPng decodes to plain RGB bytes.
 */
#include "browser/headless_chromium.h"

#include <png.h>

#include <cstdlib>
#include <stdexcept>

#include "support/program_run.h"

namespace browser_test {

std::optional<fs::path> FindChromium() {
  // A path set here is returned without a look at the disk, so a wrong one shows up as a failed
  // run, not as "none found". An empty value counts as unset.
  if (const char* set = std::getenv("VARNOK_CHROMIUM"); set != nullptr && *set != '\0')
    return fs::path(set);
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  // The last entry has no colon after it: `colon` becomes the size, `from` one more, and the loop
  // ends. An earlier folder wins over a later one, whichever of the two names it holds.
  for (size_t from = 0; from <= dirs.size();) {
    const size_t colon = std::min(dirs.find(':', from), dirs.size());
    const fs::path dir = dirs.substr(from, colon - from);
    for (const char* name : {"chromium", "chromium-browser"}) {
      std::error_code ec;
      const fs::path candidate = dir / name;
      if (!dir.empty() && fs::is_regular_file(candidate, ec)) return candidate;
    }
    from = colon + 1;
  }
  return std::nullopt;
}

HeadlessChromium::HeadlessChromium(fs::path chromium, fs::path work)
    : chromium_(std::move(chromium)), work_(std::move(work)) {}

std::string HeadlessChromium::Run(std::vector<std::string> args) {
  const fs::path profile = work_ / ("profile-" + std::to_string(++runs_));
  // The scale factor of 1 makes one CSS pixel one picture pixel, which Screenshot's size check
  // relies on.
  std::vector<std::string> all = {"--headless",
                                  "--no-sandbox",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-extensions",
                                  "--disable-background-networking",
                                  "--force-device-scale-factor=1",
                                  "--user-data-dir=" + profile.string()};
  all.insert(all.end(), args.begin(), args.end());
  testing_support::ProgramRun run;
  run.program = chromium_;
  run.args = all;
  run.directory = work_;
  // Its caches and settings in the test's folder, never the user's.
  run.env = {{"HOME", work_.string()},
             {"XDG_CONFIG_HOME", (work_ / "config").string()},
             {"XDG_CACHE_HOME", (work_ / "cache").string()}};
  run.timeout_ms = 90000;
  const testing_support::ProgramResult result = testing_support::RunProgram(run);
  std::error_code ec;
  // Removed before the exit code is looked at, so a failed run leaves no profile either; an error
  // in removing it is ignored.
  fs::remove_all(profile, ec);
  if (result.exit_code != 0)
    throw std::runtime_error(
        "chromium ended with " + std::to_string(result.exit_code) + ": " +
        result.err.substr(result.err.size() > 2000 ? result.err.size() - 2000 : 0));
  return result.out;
}

std::string HeadlessChromium::DumpDom(const fs::path& page, Window window) {
  return Run({"--window-size=" + std::to_string(window.width) + "," + std::to_string(window.height),
              "--dump-dom", "file://" + fs::absolute(page).string()});
}

Picture HeadlessChromium::Screenshot(const fs::path& page, Window window) {
  // Run raises runs_ first thing, so runs_ + 1 is the number it is about to take: shot-3.png
  // belongs to profile-3.
  const fs::path shot = work_ / ("shot-" + std::to_string(runs_ + 1) + ".png");
  Run({"--window-size=" + std::to_string(window.width) + "," + std::to_string(window.height),
       "--hide-scrollbars", "--screenshot=" + shot.string(),
       "file://" + fs::absolute(page).string()});
  Picture picture = ReadPng(shot);
  if (picture.width != window.width || picture.height != window.height)
    throw std::runtime_error("the screenshot is " + std::to_string(picture.width) + "x" +
                             std::to_string(picture.height) + ", not the window's size");
  return picture;
}

Picture ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    throw std::runtime_error("cannot read " + path.string() + ": " + image.message);
  // The format must be set before PNG_IMAGE_SIZE, which reckons with it: at 3 bytes a pixel,
  // 390x4000 needs 4,680,000 bytes. The row stride of 0 below means rows without padding, as
  // Picture::At expects.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    throw std::runtime_error("cannot decode " + path.string() + ": " + image.message);
  }
  return picture;
}

}  // namespace browser_test
