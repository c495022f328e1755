/*
 * Converts between the fixed-offset fields of a binary record image and plain values. The reading
 * functions decode one field from a view of the image; the Put functions overwrite just that
 * field's bytes, so the image keeps its length and its other content. The integer and byte
 * functions index the image without a size check, so callers must pass a complete record.
 */
#include "dropfile/pcboard_record.h"

#include <algorithm>

#include "common/text.h"

namespace dropfile::pcboard {

std::string_view Raw(std::string_view image, Field f) {
  // The result points into the image and must not outlive it.
  return image.substr(f.offset, f.width);
}

std::string TrimmedText(std::string_view image, Field f) {
  return common::Trim(Raw(image, f));
}

std::string ZeroPaddedText(std::string_view image, Field f) {
  std::string text(Raw(image, f));
  // Zeros become blanks first so that Trim can remove the padding.
  std::replace(text.begin(), text.end(), '\0', ' ');
  return common::Trim(text);
}

int16_t Integer(std::string_view image, Field f) {
  // Going through uint8_t keeps a byte above 7F from sign-extending over the other half: FE FF
  // joins as 0xFFFE, which is -2.
  const auto low = static_cast<uint8_t>(image[f.offset]);
  const auto high = static_cast<uint8_t>(image[f.offset + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

uint8_t Byte(std::string_view image, Field f) {
  return static_cast<uint8_t>(image[f.offset]);
}

int16_t Flag(std::string_view image, Field f) {
  return Raw(image, f) == "-1" ? -1 : 0;
}

void PutText(std::string& image, Field f, std::string_view text) {
  std::string field(text.substr(0, std::min(text.size(), f.width)));
  // Exactly f.width characters go in, so the replace cannot shift the fields behind.
  field.resize(f.width, ' ');
  image.replace(f.offset, f.width, field);
}

void PutInteger(std::string& image, Field f, long long value) {
  const auto bits = static_cast<uint16_t>(static_cast<unsigned long long>(value) & 0xFFFFu);
  image[f.offset] = static_cast<char>(bits & 0xFF);
  image[f.offset + 1] = static_cast<char>(bits >> 8);
}

void PutByte(std::string& image, Field f, uint8_t value) {
  image[f.offset] = static_cast<char>(value);
}

void PutFlag(std::string& image, Field f, long long value) {
  PutText(image, f, value != 0 ? "-1" : " 0");
}

namespace {
// BASIC's MID$, LEFT$ and RIGHT$: never past either end of the text.
std::string Mid(std::string_view text, size_t start, size_t count) {
  if (start < 1 || start > text.size()) return {};
  return std::string(text.substr(start - 1, count));
}
std::string Right(std::string_view text, size_t count) {
  return std::string(text.substr(text.size() - std::min(count, text.size())));
}
}  // namespace

std::string DateLastOnText(std::string_view yymmdd) {
  const std::string date = common::Trim(yymmdd);
  // "940215" becomes "02-15-94"; a blank date becomes "--".
  return Mid(date, 3, 2) + "-" + Right(date, 2) + "-" + Mid(date, 1, 2);
}

std::string DateLastOnDigits(std::string_view mm_dd_yy) {
  return Right(mm_dd_yy, 2) + Mid(mm_dd_yy, 1, 2) + Mid(mm_dd_yy, 4, 2);
}

}  // namespace dropfile::pcboard
