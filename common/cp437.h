#pragma once
// Code page 437, the PC character set, to and from Unicode.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The glyph a PC screen shows for a byte (0 shows as a blank, 1 as a smiling face, ...).
char32_t Cp437Glyph(uint8_t byte);

// A byte stream for a terminal: control bytes 0..31 and 127 pass unchanged, 32..126 are
// ASCII, 128..255 become their UTF-8 glyphs.
std::string Cp437StreamToUtf8(std::string_view bytes);
// The same, appended to `out`.
void AppendCp437StreamAsUtf8(std::string_view bytes, std::string& out);

// Every glyph as UTF-8 (screen cells, 0 as a blank).
std::string Cp437GlyphsToUtf8(std::string_view bytes);

// The byte whose glyph is the code point; ASCII maps to itself.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace common
