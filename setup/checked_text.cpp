/*
 * Checks names and paths before they are used, and refuses by throwing SetupError with a message
 * that begins with the caller's label. NameForDoor also converts: it walks the UTF-8 with
 * NextCodePoint, maps each code point to one byte, and only then trims and measures. The two path
 * checks return nothing and leave the path as it is. No state is shared, so the calls may come in
 * any order.
 */
#include "setup/checked_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "common/cp437.h"
#include "common/text.h"
#include "setup/setup_error.h"

namespace setup {

namespace {

// The next code point of strictly formed UTF-8 at `at` (moved past it); nullopt for a
// malformed, overlong or surrogate sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at) {
  // Through unsigned char, because plain char may be signed and a byte such as 0xc3 would then
  // compare as negative.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int length = 0;
  char32_t cp = 0;
  // 0xc0 and 0xc1 could only begin overlong forms and 0xf5 upwards only values past U+10FFFF, so
  // no branch takes them, nor a continuation byte in the lead's place.
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, cp = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, cp = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // Tested before the tail is read, so a sequence cut off by the end of the text is not read
  // beyond it.
  if (at + length > text.size()) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    const unsigned char c = byte(at + i);
    if ((c & 0xc0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3f);
  }
  // Indexed by the sequence's length. E0 80 AF has length 3 but the value 0x2f, below 0x800, and
  // is refused as overlong.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
  at += length;
  return cp;
}

std::string CodePointName(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

}  // namespace

std::string Shown(std::string_view text) {
  return common::WithoutControlBytes(text);
}

std::string NameForDoor(std::string_view utf8, std::string_view what, size_t max_length) {
  const std::string label(what);
  std::string cp437;
  for (size_t at = 0; at < utf8.size();) {
    const auto cp = NextCodePoint(utf8, at);
    if (!cp) throw SetupError(label + " is not UTF-8 text");
    // C1 controls have no place in a name either.
    if (*cp < 0x20 || *cp == 0x7f || (*cp >= 0x80 && *cp < 0xa0))
      throw SetupError(label + " holds a control character (" + CodePointName(*cp) + ")");
    const auto byte = common::UnicodeToCp437(*cp);
    // A glyph of the PC's control range (a smiling face is byte 1) is no printable byte.
    if (!byte || common::IsControlByte(static_cast<char>(*byte)))
      throw SetupError(label + " holds " + CodePointName(*cp) +
                       ", which code page 437 (the door's character set) has not");
    cp437 += static_cast<char>(*byte);
  }
  // Trimmed before the two tests, so a name of blanks counts as empty and outer blanks do not use
  // up max_length. One byte is one character here.
  cp437 = common::Trim(cp437);
  if (cp437.empty()) throw SetupError(label + " is empty");
  if (cp437.size() > max_length)
    throw SetupError(label + " is longer than " + std::to_string(max_length) + " characters");
  return cp437;
}

void CheckConfigPath(std::string_view path, std::string_view what) {
  const std::string label(what);
  if (path.empty()) throw SetupError(label + " is empty");
  for (const char c : path)
    if (common::IsControlByte(c))
      throw SetupError(label + " holds a control character (a line end, a tab, ...)");
  if (path.front() == ' ' || path.back() == ' ')
    throw SetupError(label + " begins or ends with a blank");
  const bool from_root = path.front() == '/';
  // The size is tested first, so that path[1] and path[2] exist. C:\BBS passes; C:BBS, relative to
  // the drive's current directory, does not.
  const bool from_drive =
      path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/') &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (!from_root && !from_drive)
    throw SetupError(label + " must be a full path (from / or a drive such as C:\\)");
}

void CheckCommandLinePath(std::string_view path, std::string_view what) {
  for (const char c : path) {
    // Written as ASCII ranges, so the locale has no say and each byte of an accented UTF-8 letter
    // is refused.
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '.' || c == '_' || c == '-' || c == '+';
    if (!fits)
      throw SetupError(std::string(what) + " " + Shown(path) +
                       " may hold only letters, digits and / . _ - + (it stands in the BBS's "
                       "command line)");
  }
}

}  // namespace setup
