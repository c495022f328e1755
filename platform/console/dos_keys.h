#pragma once
// Local keys as DOS key codes: one character, or NUL followed by the scan code of an
// extended key (F1..F10 59..68, Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79,
// Down 80, PgDn 81, Ins 82, Del 83, Alt-letters 16..50). Pure tables, so they are
// tested without a terminal.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// An extended key: NUL and the scan code.
std::string ExtendedKey(uint8_t scan_code);

// A key code from ncurses (a KEY_* value). "" when the key has no DOS meaning.
std::string DosKeyFromCursesKey(int key);

// A typed character (a Unicode code point from the terminal) as its code page 437
// byte; Enter, Backspace and DEL come as CR and BS. "" when the character is not in
// code page 437.
std::string DosKeyFromCharacter(char32_t ch);

// An escape sequence a terminal sends ("\x1b[A", "\x1bOP", "\x1b[15~", "\x1b[1;2P")
// or ESC and a character for Alt ("\x1bx"). "" when unknown. A lone ESC is ESC.
std::string DosKeyFromSequence(std::string_view sequence);

}  // namespace platform
