// Numbers as the system writes and reads them: shown with a leading blank, bare in files,
// text to number by the leading decimal number, halves rounded to even, single scaling.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/basic_number.h"

namespace {

using common::BareNumber;
using common::LeadingNumber;
using common::NumberText;
using common::RoundHalfEven;
using common::ScaleBySingle;
using common::ToInteger;
using common::ToLong;

TEST(NumberText, LeadingBlankUnlessNegative) {
  struct Case {
    long long value;
    const char* shown;
    const char* bare;
  };
  const Case cases[] = {
      {0, " 0", "0"},
      {120, " 120", "120"},
      {-5, "-5", "-5"},
      {32767, " 32767", "32767"},
      {-2147483648LL, "-2147483648", "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.shown) << c.value;
    EXPECT_EQ(BareNumber(c.value), c.bare) << c.value;
  }
}

TEST(LeadingNumber, TakesTheDecimalNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"", 0},       {"   ", 0},      {"42", 42},   {"   42", 42},
      {"42   ", 42}, {"+7", 7},       {"-7", -7},   {"  -12.5xyz", -12.5},
      {".5", 0.5},   {"-.25", -0.25}, {"3.", 3},    {"1e3", 1000},
      {"1E+2", 100}, {"25e-1", 2.5},  {"1d2", 100},  // BASIC's double-precision exponent letter
      {"1e", 1},  // an exponent without digits is not part of the number
      {"1e+", 1},    {"12 KB", 12},   {"007", 7},   {"abc", 0},
      {"-", 0},      {".", 0},        {"+.", 0},    {"x12", 0},
      {"\t12", 0},  // only blanks are skipped
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingNumber, HugeExponentStaysFinite) {
  EXPECT_GT(LeadingNumber("1e999"), 1e300);
  EXPECT_LT(LeadingNumber("-1e999"), -1e300);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    long long rounded;
  };
  const Case cases[] = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},       {3.5, 4},
      {-0.5, 0},  {-1.5, -2}, {-2.5, -2},     {23.5, 24},
      {24.5, 24}, {0.49, 0},  {0.51, 1},      {-0.51, -1},
      {7, 7},     {-7, -7},   {2.4999999, 2}, {1e30, 9200000000000000000LL},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// Near and past 2^52 a double has no fraction bits left: halves still go to the even
// neighbour below it, and whole values above it are kept as they are.
TEST(RoundHalfEven, KeepsLargeValuesExact) {
  struct Case {
    double value;
    long long rounded;
  };
  const Case cases[] = {
      {4503599627370494.5, 4503599627370494LL},
      {4503599627370495.5, 4503599627370496LL},
      {-4503599627370495.5, -4503599627370496LL},
      {4503599627370497.0, 4503599627370497LL},
      {-9007199254740994.0, -9007199254740994LL},
      {0.49999999999999994, 0},
      {-0.49999999999999994, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(ToIntegerAndToLong, RoundAndClampToTheirWidth) {
  struct Case {
    const char* text;
    int16_t integer;
    int32_t long_value;
  };
  const Case cases[] = {
      {"12", 12, 12},
      {"2.5", 2, 2},
      {"3.5", 4, 4},
      {"-2.5", -2, -2},
      {"32767", 32767, 32767},
      {"32768", 32767, 32768},
      {"-32768", -32768, -32768},
      {"-40000", -32768, -40000},
      {"99999999999", 32767, std::numeric_limits<int32_t>::max()},
      {"-99999999999", -32768, std::numeric_limits<int32_t>::min()},
      {"1e999", 32767, std::numeric_limits<int32_t>::max()},
      {"junk", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToInteger(c.text), c.integer) << c.text;
    EXPECT_EQ(ToLong(c.text), c.long_value) << c.text;
  }
}

TEST(ScaleBySingle, ProductTakenExactlyBeforeRounding) {
  struct Case {
    float factor;
    long long value;
    long long scaled;
  };
  // 0.9f is 0.89999997615814208984375: 0.9f * 35 is 31.4999991..., not 31.5.
  const Case cases[] = {
      {0.9f, 35, 31},     {0.9f, 10, 9},  {0.9f, 5, 4},     {0.9f, 15, 13},
      {0.75f, 1000, 750}, {0.75f, 10, 8}, {0.75f, 6, 4},    {0.75f, 2, 2},
      {0.75f, 1, 1},      {0.9f, 0, 0},   {0.9f, -35, -31},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleBySingle(c.factor, c.value), c.scaled) << c.factor << " x " << c.value;
}

// Digits only, as the league's files and packets write their numbers: no sign, no blank,
// no leading "+", nothing past the bound; 19 digits always fit in 64 bits.
TEST(DigitsOnly, TakesBareDigitsWithinTheirBound) {
  struct Case {
    const char* text;
    size_t max_digits;
    std::optional<uint64_t> value;
  };
  const Case cases[] = {
      {"0", 4, 0},
      {"0042", 4, 42},
      {"12345", 4, std::nullopt},
      {"9999999999999999999", 19, 9999999999999999999u},
      {"10000000000000000000", 20, std::nullopt},  // 20 digits never, whatever is asked
      {"", 4, std::nullopt},
      {"-1", 4, std::nullopt},
      {"+1", 4, std::nullopt},
      {" 1", 4, std::nullopt},
      {"1 ", 4, std::nullopt},
      {"1x", 4, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::DigitsOnly(c.text, c.max_digits), c.value) << '"' << c.text << '"';
}

}  // namespace
