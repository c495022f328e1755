#pragma once
// The league page's style sheet, written into the page itself.
#include <string_view>

namespace league {

extern const std::string_view kPageStyle;

}  // namespace league
