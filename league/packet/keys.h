#pragma once
// Ed25519 keys and signatures (libsodium) and the key files. Key files are text: a
// comment line saying whose key it is, then one line "varnok-public-key <64 hex digits>"
// or "varnok-secret-key <64 hex digits>" (the secret key's seed). A secret key file is
// made 0600 and refused when its group or others may read it. Every key file is read
// only as a plain file, through no link, of a trusted user, that nobody else may write
// (trusted_files.h).
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "league/files/address.h"

namespace league {

namespace fs = std::filesystem;

struct PublicKey {
  std::array<uint8_t, 32> bytes{};
  bool operator==(const PublicKey&) const = default;
  auto operator<=>(const PublicKey&) const = default;
};

using SignatureBytes = std::array<uint8_t, 64>;

// The league's boards' public keys by address: whose signature a packet may carry.
using MemberKeys = std::map<Address, PublicKey>;

struct KeyPair {
  PublicKey public_key;
  std::array<uint8_t, 32> seed{};
  std::array<uint8_t, 64> secret{};  // libsodium's form: seed and public key
};

// libsodium initialised (Failure when it cannot be).
void InitSodium();

KeyPair GenerateKeyPair();  // from the system's random source
KeyPair KeyPairFromSeed(const std::array<uint8_t, 32>& seed);

SignatureBytes Sign(std::string_view message, const KeyPair& keys);
bool Verify(std::string_view message, const SignatureBytes& signature, const PublicKey& key);

// A digest (BLAKE2b, 32 bytes) of the bytes, as hex: what tells two tables apart.
std::string ContentDigest(std::string_view bytes);

std::string Hex(const uint8_t* bytes, size_t size);
template <size_t N>
std::string Hex(const std::array<uint8_t, N>& bytes) {
  return Hex(bytes.data(), N);
}
// Exactly 2 * N lower- or upper-case hex digits; nullopt otherwise.
template <size_t N>
std::optional<std::array<uint8_t, N>> FromHex(std::string_view text);

// Key files.
std::string PublicKeyFileText(const PublicKey& key, std::string_view about);
std::string SecretKeyFileText(const KeyPair& keys, std::string_view about);
// The key in a key file's text; nullopt when it holds no such line or a malformed one.
std::optional<PublicKey> ParsePublicKeyFile(std::string_view text);
std::optional<std::array<uint8_t, 32>> ParseSecretKeyFile(std::string_view text);
// Read from disk; Failure with the reason (missing, readable by others, malformed).
PublicKey ReadPublicKeyFile(const fs::path& path);
KeyPair ReadSecretKeyFile(const fs::path& path);
// Writes both files, the secret one 0600; Failure when either exists already (a key is
// never replaced by accident) or cannot be written.
void WriteKeyFiles(const fs::path& secret_path, const fs::path& public_path, const KeyPair& keys,
                   std::string_view about);

}  // namespace league
