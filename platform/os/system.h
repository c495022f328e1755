#pragma once
// The operating system's remaining services: version, environment, the command
// interpreter and the current directory.
#include <string>
#include <string_view>

namespace platform {

// Major version of the operating system (the door's version test asks for 3 or more;
// Linux always passes).
int OsMajorVersion();

// An environment variable's value; empty when unset.
std::string GetEnv(std::string_view name);

// Runs the user's $SHELL (else /bin/sh) interactively on the local terminal and waits
// until it ends. The shell gets the terminal as its standard input, output and error and
// no other descriptor of the door's. Returns its exit status, -1 when it could not be started. A
// hang-up (SIGHUP or SIGTERM to the door) is passed on to the shell as SIGHUP.
int RunInteractiveShell();

std::string CurrentDirectory();
void ChangeDirectory(const std::string& dir);  // throws common::BasicError 76

}  // namespace platform
