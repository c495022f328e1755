#pragma once
// Names and texts from other boards as the text of a web page. They are code page 437
// bytes that anyone in the league may have chosen: each becomes the Unicode character
// of its glyph, so the page's UTF-8 is always well formed and holds only those 256
// characters; a terminal control (common::TerminalControlLength) becomes "?", as in
// every text the league writes; and & < > " ' become character references, so no name
// can open a tag, an attribute, a URL or a script wherever it stands.
#include <string>
#include <string_view>

namespace league {

void AppendHtmlText(std::string& out, std::string_view cp437);
std::string HtmlText(std::string_view cp437);

}  // namespace league
