#pragma once
// A signed packet: the body, then one last line
//   signature <signer's public key, 64 hex digits> <Ed25519 signature, 128 hex digits>
// The signature covers every byte before that line. Opening a packet looks at nothing
// but that last line before the signature has been checked: the signer's key names who
// may have signed it, and only a body whose signature holds is parsed at all.
#include <optional>
#include <string>
#include <string_view>

#include "league/packet/keys.h"

namespace league {

// The body with its signature line added.
std::string SignPacket(std::string_view body, const KeyPair& keys);

struct SignedPacket {
  std::string_view body;
  PublicKey signer;
  SignatureBytes signature{};
};

// The parts of a packet; nullopt when its last line is no signature line (unsigned).
std::optional<SignedPacket> SplitSignedPacket(std::string_view bytes);
// The parts point into the bytes: they must outlive them.
std::optional<SignedPacket> SplitSignedPacket(std::string&& bytes) = delete;
// True when the signature holds for the body and the signer's key.
bool SignatureHolds(const SignedPacket& packet);

}  // namespace league
