#pragma once
// Readable names for the cases of parameterised tests, made from the bytes a case is
// about (an escape sequence, a terminal type): letters and digits stay, ESC reads "Esc",
// "[" and ";" read "_", anything else its code in hexadecimal.
#include <cstdio>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string TestNameOf(std::string_view bytes) {
  if (bytes.empty()) return "Empty";
  std::string name;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z')) {
      name += c;
    } else if (byte == 27) {
      name += "Esc";
    } else if (byte == '[' || byte == ';') {
      name += '_';
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "x%02X", byte);
      name += hex;
    }
  }
  return name;
}

}  // namespace testing_support
