/*
 * Recipes are cut out of README.md as plain strings and then run through the shell. ReadmeSection
 * reads the file afresh on each call; its result goes to BlockWithLine, CommandInBlock or
 * CrontabCommand, which throw rather than return an empty match. Replaced can then swap paths
 * before RunShell executes the line, with a folder from MakeProgramFolder first on PATH. No state
 * is kept between calls.
 */
#include "readme_recipes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/door_process.h"
#include "support/program_command.h"

namespace e2e {

namespace {

std::string ReadmeText() {
  std::ifstream in(fs::path(VARNOK_SOURCE_DIR) / "README.md", std::ios::binary);
  if (!in) throw std::runtime_error("no README.md in " VARNOK_SOURCE_DIR);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fenced blocks of a text, without their fences.
std::vector<std::vector<std::string>> FencedBlocks(const std::string& text) {
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (const std::string& line : Lines(text)) {
    // A prefix test, so an opening fence with a language tag counts too. A block left open runs to
    // the end of the text.
    if (line.rfind("```", 0) == 0) {
      if (!inside) blocks.emplace_back();
      inside = !inside;
      continue;
    }
    if (inside) blocks.back().push_back(line);
  }
  return blocks;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // A final newline adds no empty line: "a\n" gives one line, "a\n\n" gives "a" and "".
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string ReadmeSection(const std::string& heading) {
  const std::string text = ReadmeText();
  // The newlines on both sides make the whole line match, so "Setup" finds neither "### Setup" nor
  // "## Setup guide".
  const std::string title = "\n## " + heading + "\n";
  const size_t at = text.find(title);
  if (at == std::string::npos) throw std::runtime_error("README.md has no section " + heading);
  const size_t end = text.find("\n## ", at + title.size());
  // Skips the newline before the heading but keeps the one before the next: with at 10 and end 50,
  // characters 11 to 50 are returned.
  return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

std::string BlockWithLine(const std::string& section, const std::string& line) {
  for (const auto& block : FencedBlocks(section))
    for (const std::string& l : block)
      if (l == line) return Joined(block);
  throw std::runtime_error("no code block of the README holds the line " + line);
}

std::string CommandInBlock(const std::string& section, const std::string& program) {
  for (const auto& block : FencedBlocks(section)) {
    if (block.empty() || block.front().rfind(program + " ", 0) != 0) continue;
    std::string command;
    for (std::string line : block) {
      const bool more = !line.empty() && line.back() == '\\';
      if (more) line.pop_back();
      command += line;
      if (!more) return command;
    }
    // Reached only when the block's last line itself ends in a backslash.
    return command;
  }
  throw std::runtime_error("no code block of the README starts with " + program);
}

std::string CrontabCommand(const std::string& section, const std::string& schedule) {
  for (const std::string& line : Lines(section)) {
    if (line.rfind("    " + schedule + " ", 0) != 0) continue;
    const size_t command = line.find_first_not_of(' ', 4 + schedule.size());
    return line.substr(command);
  }
  throw std::runtime_error("no crontab line \"" + schedule + "\" in the README's section");
}

std::vector<std::string> ShellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // in_word is kept apart from word so that "" still yields an empty word; a "b c"d gives a and b
  // cd.
  bool in_word = false, quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

ShellResult RunShell(const std::string& command, const std::map<std::string, std::string>& env,
                     int timeout_ms) {
  // A memory file, unlike a pipe, cannot fill up and block the child, so the output can be read
  // after the wait.
  const int out = memfd_create("shell-out", MFD_CLOEXEC);
  if (out < 0) throw std::runtime_error("memfd_create");
  testing_support::ChildEnvironment environment = testing_support::EnvironmentWith(env);
  std::vector<char*> envp = environment.Envp();
  std::string sh = "sh", dash_c = "-c", line = command;
  char* argv[] = {sh.data(), dash_c.data(), line.data(), nullptr};
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();  // its own process group: what it leaves running is killed with it
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // Runs after the dup2 calls, since it also closes the original out and null_in.
    close_range(3, ~0U, 0);
    execve("/bin/sh", argv, envp.data());
    _exit(127);
  }
  // setsid makes the child's pid its group id as well; the copy keeps that number for the kill
  // below, whatever ReapChild leaves in pid.
  const pid_t group = pid;
  ShellResult result;
  result.exit_code = testing_support::ReapChild(pid, timeout_ms);
  if (pid > 0) {
    kill(-group, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  result.output = testing_support::ReadFromStart(out);
  close(out);
  return result;
}

void MakeProgramFolder(const fs::path& folder, const std::vector<std::string>& programs) {
  fs::create_directories(folder);
  for (const std::string& name : programs) {
    const fs::path script = folder / name;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it becomes executable. exec lets the program's own exit code reach the caller, and "$@"
    // passes arguments with blanks unsplit.
    std::ofstream(script) << "#!/bin/sh\nexec "
                          << testing_support::ShellCommandFor(fs::path(VARNOK_BUILD_DIR) / name)
                          << " \"$@\"\n";
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
}

}  // namespace e2e
