/*
 * Reads and writes board addresses in two spellings, one for people and one for file names. Both
 * readers share Parse and differ just in the separators they hand it. The writers leave out a
 * point of 0 and the readers fill it in again, so an address within the ranges comes back
 * unchanged from either form.
 */
#include "league/files/address.h"

namespace league {

namespace {

// A number of one to five digits at the start of `text`, at most `max`; the rest of the
// text after it in `rest`.
std::optional<int> Number(std::string_view text, std::string_view& rest, int min, int max) {
  size_t i = 0;
  int value = 0;
  // Up to six digits are read so that a sixth shows the number is too long; the value stays at
  // 999999 or less and cannot overflow.
  while (i < text.size() && i < 6 && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == 0 || i > 5 || value < min || value > max) return std::nullopt;
  rest = text.substr(i);
  return value;
}

std::optional<Address> Parse(std::string_view text, char after_zone, char after_net,
                             char before_point) {
  Address a;
  std::string_view rest;
  const auto zone = Number(text, rest, 1, 32767);
  if (!zone || rest.empty() || rest[0] != after_zone) return std::nullopt;
  // The view is passed by value, so rest can be both source and result: "21:1/101" leaves ":1/101"
  // after the zone and "/101" after the net.
  const auto net = Number(rest.substr(1), rest, 0, 32767);
  if (!net || rest.empty() || rest[0] != after_net) return std::nullopt;
  const auto node = Number(rest.substr(1), rest, 0, 32767);
  if (!node) return std::nullopt;
  a.zone = *zone;
  a.net = *net;
  a.node = *node;
  if (rest.empty()) return a;
  if (rest[0] != before_point) return std::nullopt;
  const auto point = Number(rest.substr(1), rest, 0, 32767);
  // Text left after the point refuses the whole address, as in "21:1/101.5@fidonet".
  if (!point || !rest.empty()) return std::nullopt;
  a.point = *point;
  return a;
}

}  // namespace

std::optional<Address> ParseAddress(std::string_view text) {
  return Parse(text, ':', '/', '.');
}

std::string AddressText(const Address& a) {
  std::string text =
      std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) text += "." + std::to_string(a.point);
  return text;
}

std::string AddressStem(const Address& a) {
  std::string text =
      std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" + std::to_string(a.node);
  if (a.point != 0) text += "-" + std::to_string(a.point);
  return text;
}

std::optional<Address> ParseAddressStem(std::string_view stem) {
  return Parse(stem, '-', '-', '-');
}

}  // namespace league
