#include "platform/console/dos_keys.h"

// Only the KEY_* constants are taken from the curses header; no curses calls here.
#define NCURSES_NOMACROS
#include <curses.h>

#include <optional>

#include "common/basic_number.h"
#include "common/cp437.h"

namespace platform {

namespace {

// Scan codes of the PC keyboard.
constexpr uint8_t kF1 = 59;       // F1..F10 59..68
constexpr uint8_t kShiftF1 = 84;  // 84..93
constexpr uint8_t kCtrlF1 = 94;   // 94..103
constexpr uint8_t kAltF1 = 104;   // 104..113
constexpr uint8_t kF11 = 133, kF12 = 134;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                  kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kShiftTab = 15;

// Alt with a letter: the scan code of the letter's key.
constexpr uint8_t kAltLetter[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};

struct CursesEntry {
  int key;
  uint8_t scan;
};

const CursesEntry kCursesKeys[] = {
    {KEY_UP, kUp},      {KEY_DOWN, kDown}, {KEY_LEFT, kLeft},     {KEY_RIGHT, kRight},
    {KEY_HOME, kHome},  {KEY_END, kEnd},   {KEY_PPAGE, kPgUp},    {KEY_NPAGE, kPgDn},
    {KEY_IC, kIns},     {KEY_DC, kDel},    {KEY_A1, kHome},       {KEY_A3, kPgUp},
    {KEY_C1, kEnd},     {KEY_C3, kPgDn},   {KEY_BTAB, kShiftTab}, {KEY_LL, kEnd},
    {KEY_SHOME, kHome}, {KEY_SEND, kEnd},
};

// The extended key of F1..F12, with the modifier number of a terminal (2 Shift,
// 3 Alt, 5 Ctrl; 1 none).
std::string FunctionKey(int n, int modifier) {
  if (n == 11 || n == 12) return modifier == 1 ? ExtendedKey(n == 11 ? kF11 : kF12) : "";
  if (n < 1 || n > 10) return "";
  const int index = n - 1;
  switch (modifier) {
    case 1:
      return ExtendedKey(static_cast<uint8_t>(kF1 + index));
    case 2:
      return ExtendedKey(static_cast<uint8_t>(kShiftF1 + index));
    case 3:
      return ExtendedKey(static_cast<uint8_t>(kAltF1 + index));
    case 5:
      return ExtendedKey(static_cast<uint8_t>(kCtrlF1 + index));
    default:
      return "";
  }
}

std::string CursorKey(char final_byte) {
  switch (final_byte) {
    case 'A':
      return ExtendedKey(kUp);
    case 'B':
      return ExtendedKey(kDown);
    case 'C':
      return ExtendedKey(kRight);
    case 'D':
      return ExtendedKey(kLeft);
    case 'H':
      return ExtendedKey(kHome);
    case 'F':
      return ExtendedKey(kEnd);
    case 'Z':
      return ExtendedKey(kShiftTab);
    default:
      return "";
  }
}

// "ESC [ n ~" keys: the editing block and the function keys.
std::string TildeKey(int n, int modifier) {
  switch (n) {
    case 1:
    case 7:
      return modifier == 1 ? ExtendedKey(kHome) : "";
    case 2:
      return modifier == 1 ? ExtendedKey(kIns) : "";
    case 3:
      return modifier == 1 ? ExtendedKey(kDel) : "";
    case 4:
    case 8:
      return modifier == 1 ? ExtendedKey(kEnd) : "";
    case 5:
      return modifier == 1 ? ExtendedKey(kPgUp) : "";
    case 6:
      return modifier == 1 ? ExtendedKey(kPgDn) : "";
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(n - 10, modifier);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(n - 11, modifier);
    case 23:
    case 24:
      return FunctionKey(n - 12, modifier);
    default:
      return "";
  }
}

std::optional<int> Number(std::string_view text) {
  const auto value = common::DigitsOnly(text, 4);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

std::string AltKey(char c) {
  if (c >= 'a' && c <= 'z') return ExtendedKey(kAltLetter[c - 'a']);
  if (c >= 'A' && c <= 'Z') return ExtendedKey(kAltLetter[c - 'A']);
  if (c >= '1' && c <= '9') return ExtendedKey(static_cast<uint8_t>(120 + (c - '1')));
  if (c == '0') return ExtendedKey(129);
  return "";
}

}  // namespace

std::string ExtendedKey(uint8_t scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

std::string DosKeyFromCursesKey(int key) {
  if (key >= KEY_F(1) && key <= KEY_F(12)) return FunctionKey(key - KEY_F0, 1);
  // Terminals report Shift-F1..F12 as F13..F24 and Ctrl-F1..F12 as F25..F36.
  if (key >= KEY_F(13) && key <= KEY_F(24)) return FunctionKey(key - KEY_F(12), 2);
  if (key >= KEY_F(25) && key <= KEY_F(36)) return FunctionKey(key - KEY_F(24), 5);
  if (key == KEY_ENTER) return "\r";
  if (key == KEY_BACKSPACE) return "\b";
  for (const CursesEntry& entry : kCursesKeys) {
    if (entry.key == key) return ExtendedKey(entry.scan);
  }
  return "";
}

std::string DosKeyFromCharacter(char32_t ch) {
  if (ch == '\n') return "\r";
  if (ch == 0x7f) return "\b";
  const auto byte = common::UnicodeToCp437(ch);
  if (!byte) return "";
  return std::string(1, static_cast<char>(*byte));
}

std::string DosKeyFromSequence(std::string_view seq) {
  if (seq.empty() || seq[0] != '\x1b') return "";
  if (seq.size() == 1) return "\x1b";
  if (seq.size() == 2) return AltKey(seq[1]);
  const char intro = seq[1];
  const char final_byte = seq.back();
  if (intro == 'O' && seq.size() == 3) {
    // SS3: F1..F4 and the cursor keys in application mode.
    if (final_byte >= 'P' && final_byte <= 'S') return FunctionKey(final_byte - 'P' + 1, 1);
    return CursorKey(final_byte);
  }
  if (intro != '[') return "";
  std::string_view body = seq.substr(2, seq.size() - 3);
  // The Linux console: ESC [ [ A .. E for F1..F5.
  if (body == "[" && final_byte >= 'A' && final_byte <= 'E') {
    return FunctionKey(final_byte - 'A' + 1, 1);
  }
  int first = 1;
  int modifier = 1;
  if (!body.empty()) {
    const size_t semi = body.find(';');
    const auto a = Number(body.substr(0, semi));
    if (!a) return "";
    first = *a;
    if (semi != std::string_view::npos) {
      const auto m = Number(body.substr(semi + 1));
      if (!m) return "";
      modifier = *m;
    }
  }
  if (final_byte == '~') return body.empty() ? "" : TildeKey(first, modifier);
  if (first != 1) return "";
  if (final_byte >= 'P' && final_byte <= 'S') return FunctionKey(final_byte - 'P' + 1, modifier);
  return modifier == 1 ? CursorKey(final_byte) : "";
}

}  // namespace platform
