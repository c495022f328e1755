#pragma once
// Numbers as the system writes and reads them.
//  - shown on screen: one leading blank when not negative (" 0", " 120", "-5");
//  - in data and drop files: bare digits with "-" when negative;
//  - text read as a number: the decimal number at its start (leading blanks skipped;
//    sign, fraction and exponent allowed; 0 when there is none), rounded half to even
//    when it becomes an integer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

std::string NumberText(long long value);  // " 120", "-5"
std::string BareNumber(long long value);  // "120", "-5"

// A text of digits only, 1 to `max_digits` of them (at most 19, which always fit), as a
// number; nullopt for anything else: empty, too long, a sign, a blank, another character.
std::optional<uint64_t> DigitsOnly(std::string_view text, size_t max_digits);

// The decimal number at the start of the text, 0 when there is none.
double LeadingNumber(std::string_view text);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
long long RoundHalfEven(double value);

// Text to INTEGER (16-bit) and LONG (32-bit): LeadingNumber, rounded half to even,
// clamped to the type's range.
int16_t ToInteger(std::string_view text);
int32_t ToLong(std::string_view text);
int16_t ClampInteger(long long value);
int32_t ClampLong(long long value);

// value times a single-precision factor, taken exactly in double precision as an
// extended-precision FPU computes it, then rounded half to even:
// ScaleBySingle(0.9f, 35) == 31 (31.4999991...), ScaleBySingle(0.75f, 10) == 8.
long long ScaleBySingle(float factor, long long value);

}  // namespace common
