/*
 * Each helper takes a view and returns a new string or list, so the input is never changed and no
 * state is kept. The two cleaning functions differ in reach: one looks at single bytes, the other
 * also at two-byte C1 forms. For the latter, TerminalControlLength alone decides what counts as a
 * control, and both the test and the replacement go through it.
 */
#include "common/text.h"

namespace common {

std::string TrimLeft(std::string_view text) {
  // Only the space counts as a blank, so a tab stays; a text of spaces alone gives an empty
  // string.
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string Trim(std::string_view text) {
  return TrimLeft(TrimRight(text));
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    size_t end = lf;
    // For "A\r\n" lf is 2 and end drops to 1, giving "A". The end > start test keeps an empty line
    // from looking at the byte before its own start.
    if (end > start && bytes[end - 1] == '\r') --end;
    lines.emplace_back(bytes.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

std::string WithoutControlBytes(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (IsControlByte(c)) c = '?';
  }
  return out;
}

size_t TerminalControlLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  if (IsControlByte(text[at])) return 1;
  // A C2 as the last byte has no partner and counts as no control.
  if (static_cast<unsigned char>(text[at]) != 0xc2 || at + 1 >= text.size()) return 0;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  return next >= 0x80 && next <= 0x9f ? 2 : 0;
}

namespace {

// Whether a terminal control may start at this byte: a control byte, or the first byte
// of a C1 control's UTF-8 form. Most bytes of a name are ruled out here at once.
constexpr bool MayStartTerminalControl(char c) {
  return IsControlByte(c) || static_cast<unsigned char>(c) == 0xc2;
}

}  // namespace

bool HoldsTerminalControl(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at)
    if (MayStartTerminalControl(text[at]) && TerminalControlLength(text, at) != 0) return true;
  return false;
}

std::string WithoutTerminalControls(std::string_view text) {
  if (!HoldsTerminalControl(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t control = MayStartTerminalControl(text[at]) ? TerminalControlLength(text, at) : 0;
    if (control == 0) {
      out += text[at++];
    } else {
      // One "?" stands for the whole control: 41 C2 9B 42 becomes "A?B". A stray C2 left before it
      // cannot pair with "?", which lies outside 80..9F.
      out += '?';
      at += control;
    }
  }
  return out;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace common
