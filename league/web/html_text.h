#pragma once
// Names and texts from other boards as the text of a web page. They are code page 437
// bytes that anyone in the league may have chosen: each becomes the Unicode character
// of its glyph, so the page's UTF-8 is always well formed and holds only those 256
// characters; a control character becomes "?", as it does in the game's files; and
// & < > " ' become character references, so no name can open a tag, an attribute, a
// URL or a script wherever it stands.
#include <cstddef>
#include <string>
#include <string_view>

namespace league {

// The length of the control character that starts at `at` (0 when none): a control byte
// (common::IsControlByte), or a C1 control in its UTF-8 form (C2 80 to C2 9F), which a
// reader that takes the text for UTF-8 would see.
size_t ControlLengthAt(std::string_view text, size_t at);

void AppendHtmlText(std::string& out, std::string_view cp437);
std::string HtmlText(std::string_view cp437);

}  // namespace league
