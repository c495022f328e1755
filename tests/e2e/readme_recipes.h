#pragma once
// The README's own recipes, read from the source tree's README.md when the test runs, so
// that a test follows exactly what the README tells a sysop (binkd's configuration,
// varnok-setup's command, the crontab lines) and the README cannot drift from what works.
// The test then puts this machine's folders in place of the README's (/opt/varnok,
// /var/spool/ftn, ...) and says which.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// The text under "## <heading>" up to the next "## " heading; throws when there is none.
std::string ReadmeSection(const std::string& heading);

// The fenced code block (```) of the section that holds `line` as one of its lines, without
// its fences; throws when there is none.
std::string BlockWithLine(const std::string& section, const std::string& line);

// The first command of the fenced block whose first line starts with `program`, its
// continuation lines ("\" at the end) joined into one line; throws when there is none.
std::string CommandInBlock(const std::string& section, const std::string& program);

// The command of the section's indented crontab line of `schedule` ("0 * * * *"): what
// follows the five time fields. Throws when there is none.
std::string CrontabCommand(const std::string& section, const std::string& schedule);

// A command line split into words as the shell splits one without expansions: at blanks,
// double quotes keeping blanks in a word.
std::vector<std::string> ShellWords(const std::string& line);

// The text with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// A command line run by /bin/sh -c as cron runs one: standard input /dev/null, `env` on
// top of the test's environment; its exit code (-1 when it did not end in time) and what
// it wrote on standard output and error, together.
struct ShellResult {
  int exit_code = -1;
  std::string output;
};
ShellResult RunShell(const std::string& command, const std::map<std::string, std::string>& env,
                     int timeout_ms = 60000);

// A folder of commands named as the README names the installed programs (varnleague,
// varnkill), each starting the build's program of that name (through the emulator of a
// cross build): put first on PATH, the README's lines run the build's programs.
void MakeProgramFolder(const fs::path& folder, const std::vector<std::string>& programs);

}  // namespace e2e
