/*
 * Converts numbers to text and text to numbers without keeping any state. Reading runs as a chain:
 * LeadingNumber turns the decimal prefix into a finite double, RoundHalfEven makes that a whole
 * 64-bit value, and a clamp narrows it, so text out of range saturates instead of wrapping.
 * DigitsOnly stands outside the chain and rejects the whole text at the first character that is
 * not a digit.
 */
#include "common/basic_number.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace common {

std::string NumberText(long long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string BareNumber(long long value) {
  return std::to_string(value);
}

double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    // j looks ahead while i stays on the letter, so "12e+" is cut to "12".
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      i = j;
    }
  }
  // strtod needs a terminated string and knows no "d" exponent, hence an owned copy that can be
  // edited.
  std::string number(text.substr(start, i - start));
  for (char& c : number)
    if (c == 'd' || c == 'D') c = 'e';
  const double value = std::strtod(number.c_str(), nullptr);
  // "1e999" overflows to infinity in strtod and becomes 1e308.
  return std::isfinite(value) ? value : (value < 0 ? -1e308 : 1e308);
}

long long RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // Just under the 64-bit limit, since casting a double beyond that limit is undefined.
  constexpr double kMax = 9.2e18;
  if (value > kMax) return static_cast<long long>(kMax);
  if (value < -kMax) return static_cast<long long>(-kMax);
  // Whole already, or rounded half to even by the default rounding of the addition: past
  // 2^52 a double keeps no fraction bits. The same result as nearbyint, without loading
  // libm into every session for it (and never built with -ffast-math, which folds it).
  if (!(std::fabs(value) < 0x1p52)) return static_cast<long long>(value);
  // The shift takes the value's sign so that the sum reaches 2^52 in magnitude, where doubles are
  // 1 apart: 2.5 gives 2^52 + 2, then 2.
  const double shift = value < 0 ? -0x1p52 : 0x1p52;
  return static_cast<long long>((value + shift) - shift);
}

int16_t ClampInteger(long long value) {
  if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(value);
}

int32_t ClampLong(long long value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int16_t ToInteger(std::string_view text) {
  // Rounding comes before clamping: "32767.5" becomes 32768, then 32767.
  return ClampInteger(RoundHalfEven(LeadingNumber(text)));
}

int32_t ToLong(std::string_view text) {
  return ClampLong(RoundHalfEven(LeadingNumber(text)));
}

long long ScaleBySingle(float factor, long long value) {
  // In single precision 0.9f * 35 would itself round to 31.5 and end as 32.
  return RoundHalfEven(static_cast<double>(factor) * static_cast<double>(value));
}

std::optional<uint64_t> DigitsOnly(std::string_view text, size_t max_digits) {
  if (text.empty() || text.size() > max_digits || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

}  // namespace common
