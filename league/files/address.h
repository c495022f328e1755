#pragma once
// FidoNet-technology addresses, zone:net/node[.point], as boards of the league are
// known by. Only the numbers count; a domain ("@fidonet") is not part of a league
// address.
#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace league {

struct Address {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;
  auto operator<=>(const Address&) const = default;
};

// "21:1/101" or "21:1/101.5": zone 1..32767, net and node 0..32767, point 0..32767, digits
// only. nullopt for anything else.
std::optional<Address> ParseAddress(std::string_view text);
std::string AddressText(const Address& a);  // ".0" is left out
// A file-name form of the address: "21-1-101", "21-1-101-5".
std::string AddressStem(const Address& a);
std::optional<Address> ParseAddressStem(std::string_view stem);

// For hash tables of boards.
struct AddressHash {
  size_t operator()(const Address& a) const {
    return ((static_cast<size_t>(a.zone) * 32771u + static_cast<size_t>(a.net)) * 32771u +
            static_cast<size_t>(a.node)) *
               32771u +
           static_cast<size_t>(a.point);
  }
};

}  // namespace league
