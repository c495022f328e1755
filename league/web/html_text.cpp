/*
 * Walks the input once, taking a whole control sequence or a single byte per step, and appends to
 * what the caller's string already holds.
 */
#include "league/web/html_text.h"

#include <cstdint>

#include "common/cp437.h"
#include "common/text.h"

namespace league {

void AppendHtmlText(std::string& out, std::string_view cp437) {
  for (size_t i = 0; i < cp437.size();) {
    // Tested before the byte itself: a control four bytes long gives one "?" and all four are
    // skipped.
    if (const size_t control = common::TerminalControlLength(cp437, i); control > 0) {
      out += '?';
      i += control;
      continue;
    }
    const char c = cp437[i++];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // The cast keeps bytes from 0x80 up from going negative where char is signed.
        common::AppendUtf8(out, common::Cp437Glyph(static_cast<uint8_t>(c)));
    }
  }
}

std::string HtmlText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 2);
  AppendHtmlText(out, cp437);
  return out;
}

}  // namespace league
