#pragma once
// Byte-string helpers. Texts are code page 437 byte strings; only a-z/A-Z change case.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace common {

std::string Trim(std::string_view text);  // blanks at both ends
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string ToUpper(std::string_view text);  // a-z only
std::string ToLower(std::string_view text);  // A-Z only

// Lines of a text file ending in CR LF or a bare LF; a last line without an end counts,
// the empty rest after a final line end does not. A lone CR inside a line stays.
std::vector<std::string> SplitLines(std::string_view bytes);

// A control byte (0..31 and 127): what no name may hold.
constexpr bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

// The text with every control byte (0..31 and 127) replaced by "?". What a caller's name
// may hold: the game's files keep any other byte exactly, and a name so cleaned can
// neither break a record apart (CR, LF, the DOS end-of-file mark) nor drive another
// caller's terminal (ESC sequences in the top list and the bulletin).
std::string WithoutControlBytes(std::string_view text);

// The rule for every text the league writes into its files, its log and the pages it
// makes, and prints on a terminal: terminal controls made visible. A terminal control is
// a control byte (IsControlByte: C0 and DEL) or a C1 control (U+0080..U+009F) in its
// UTF-8 form, the two bytes C2 80..C2 9F, which a UTF-8 terminal acts on as on the ESC
// sequences they stand for (C2 9B is CSI, "ESC ["). A lone byte 0x80..0x9F is no control
// here: the texts are code page 437, where it is a letter (0x81 u-umlaut, 0x94 o-umlaut,
// 0x9B the cent sign), and a UTF-8 terminal takes it for no control either.
//
// The length of the terminal control that starts at `text[at]`: 0 (none), 1 or 2.
size_t TerminalControlLength(std::string_view text, size_t at);
bool HoldsTerminalControl(std::string_view text);
// The text with each terminal control replaced by one "?": never longer than the text,
// and the same when cleaned again.
std::string WithoutTerminalControls(std::string_view text);

// Every line followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

}  // namespace common
