/*
 * Turns a program path and its arguments into what execve or a shell needs, with the emulator's
 * words in front when there are any. CommandFor makes the word list that ShellCommandFor quotes
 * into one line, while Argv and Envp give null-terminated arrays of pointers into strings their
 * object owns.
 */
#include "support/program_command.h"

#include <unistd.h>

namespace testing_support {

const std::vector<std::string>& EmulatorWords() {
  static const std::vector<std::string> words{VARNOK_TEST_EMULATOR};
  return words;
}

std::vector<char*> ProgramCommand::Argv() {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

ProgramCommand CommandFor(const std::filesystem::path& program, const std::string& name,
                          const std::vector<std::string>& args) {
  ProgramCommand command;
  const std::vector<std::string>& emulator = EmulatorWords();
  if (emulator.empty()) {
    command.file = program.string();
    command.words.push_back(name);
  } else {
    command.file = emulator.front();
    command.words = emulator;
    command.words.push_back(program.string());
  }
  command.words.insert(command.words.end(), args.begin(), args.end());
  return command;
}

std::vector<char*> ChildEnvironment::Envp() {
  std::vector<char*> envp;
  for (std::string& line : lines) envp.push_back(line.data());
  envp.push_back(nullptr);
  return envp;
}

ChildEnvironment EnvironmentWith(const std::map<std::string, std::string>& set,
                                 std::initializer_list<const char*> unset) {
  ChildEnvironment env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An entry such as TERM=vt100 gives the name TERM; one without an equals sign counts whole as
    // its name.
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = set.count(name) > 0;
    for (const char* u : unset) dropped = dropped || name == u;
    if (!dropped) env.lines.push_back(entry);
  }
  // Added after the filtering, so a name in both `set` and `unset` still reaches the child.
  for (const auto& [name, value] : set) env.lines.push_back(name + "=" + value);
  return env;
}

std::string ShellCommandFor(const std::filesystem::path& program,
                            const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& word : CommandFor(program, program.string(), args).words) {
    if (!line.empty()) line += ' ';
    line += '\'';
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and reopens them: it's becomes 'it'\''s'. An empty word still comes out as ''.
    for (const char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

}  // namespace testing_support
