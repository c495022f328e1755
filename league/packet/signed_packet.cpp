/*
 * Adds a signature line to a body and takes it off again. The line has a fixed length, so it is
 * found by counting back from the end, without searching the body.
 */
#include "league/packet/signed_packet.h"

namespace league {

namespace {

constexpr std::string_view kWord = "signature ";
// "signature " + 64 + " " + 128 + "\n"
constexpr size_t kLineLength = 10 + 64 + 1 + 128 + 1;

}  // namespace

std::string SignPacket(std::string_view body, const KeyPair& keys) {
  const SignatureBytes signature = Sign(body, keys);
  std::string out(body);
  out += std::string(kWord) + Hex(keys.public_key.bytes) + " " + Hex(signature) + "\n";
  return out;
}

std::optional<SignedPacket> SplitSignedPacket(std::string_view bytes) {
  if (bytes.size() < kLineLength) return std::nullopt;
  const size_t start = bytes.size() - kLineLength;
  // The line must start the bytes or follow an LF, so a body to be signed has to end with one
  // unless it is empty.
  if (start > 0 && bytes[start - 1] != '\n') return std::nullopt;
  const std::string_view line = bytes.substr(start);
  if (line.compare(0, kWord.size(), kWord) != 0 || line[kWord.size() + 64] != ' ' ||
      line.back() != '\n')
    return std::nullopt;
  const auto key = FromHex<32>(line.substr(kWord.size(), 64));
  // The key fills 64 digits after the word and one blank follows, hence the offset of 65.
  const auto signature = FromHex<64>(line.substr(kWord.size() + 65, 128));
  if (!key || !signature) return std::nullopt;
  return SignedPacket{bytes.substr(0, start), PublicKey{*key}, *signature};
}

bool SignatureHolds(const SignedPacket& packet) {
  return Verify(packet.body, packet.signature, packet.signer);
}

}  // namespace league
