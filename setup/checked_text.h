#pragma once
// The texts varnok-setup writes into a configuration file or a BBS's command line,
// checked before anything is written. A line of the configuration file must stay one
// line, and the names reach every caller's screen ("Brought to you by ..."): no control
// byte gets in. Names are given in the sysop's UTF-8 and written in code page 437, the
// door's character set.
#include <string>
#include <string_view>

namespace setup {

// A text as a refusal may show it: every control byte (a line end, ESC) as "?", so that
// the refusal stays one line and sends nothing to the terminal.
std::string Shown(std::string_view text);

// The name in code page 437, blanks at both ends trimmed. Refused (SetupError naming
// `what`): text that is not UTF-8, a control character, a character code page 437 has
// no printable byte for, an empty name, or one longer than `max_length` characters.
std::string NameForDoor(std::string_view utf8, std::string_view what, size_t max_length);

// A path written as one line of a configuration file: not empty, no control byte, no
// blank at either end (the door trims the line), and absolute (from "/" or a DOS drive,
// "C:\..."), since the door runs in its own directory. Refused with SetupError.
void CheckConfigPath(std::string_view path, std::string_view what);

// A path that stands in a BBS's command line: only letters, digits and / . _ - +,
// since command lines are split at blanks, Synchronet and Maximus NG give % a meaning
// of their own, and Maximus NG runs its line through the shell. Refused with SetupError.
void CheckCommandLinePath(std::string_view path, std::string_view what);

}  // namespace setup
