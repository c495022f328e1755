#pragma once
// Byte-string helpers. Texts are code page 437 byte strings; only a-z/A-Z change case.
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

// Every line followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

}  // namespace common
