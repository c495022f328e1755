/*
 * Turns the bytes of a packet into a Standings or a Table, or throws Refused at the first check
 * that fails. Both ways in split off the signature line, match its key to a known one and verify
 * the signature before the body is parsed. Only then are the parsed fields held against the
 * configuration, the signer and the clock. The order matters: the later checks rely on fields that
 * mean nothing until the signature holds.
 */
#include "league/packet/open_packet.h"

#include "league/files/failure.h"
#include "league/files/limits.h"
#include "league/packet/signed_packet.h"

namespace league {

namespace {

// The returned body is still a view into `bytes`, which must stay alive while the packet is used.
SignedPacket Split(std::string_view bytes) {
  const auto packet = SplitSignedPacket(bytes);
  if (!packet) throw Refused("unsigned (its last line is no signature line)");
  return *packet;
}

void CheckSignature(const SignedPacket& packet) {
  if (!SignatureHolds(packet))
    throw Refused("the signature does not hold: altered, or signed by a key it does not name");
}

std::string ShortKey(const PublicKey& key) {
  return Hex(key.bytes).substr(0, 16) + "...";
}

void CheckLeague(const std::string& league, const LeagueConfig& config) {
  if (league != config.league) throw Refused("for another league: \"" + league + "\"");
}

// The month is compared with that of the horizon, not of `now`: shortly before midnight on a
// month's last day, a sender whose clock is already in the next month is accepted if the tolerance
// reaches that far. A value exactly at a limit passes.
void CheckNotFuture(Month month, const common::CivilTime& sent, uint64_t sequence,
                    const common::CivilTime& now) {
  const common::CivilTime horizon =
      FromEpochSeconds(EpochSeconds(now) + int64_t{kFutureToleranceHours} * 3600);
  if (EpochSeconds(sent) > EpochSeconds(horizon) || month > MonthOf(horizon))
    throw Refused("from the future: month " + MonthText(month) + ", sent " + StampText(sent) +
                  ", here it is " + StampText(now));
  if (sequence > SequenceBound(now))
    throw Refused("from the future: sequence " + std::to_string(sequence) + " is past " +
                  std::to_string(SequenceBound(now)) + ", this board's clock and " +
                  std::to_string(kFutureToleranceHours) + " hours");
}

}  // namespace

Standings OpenStandings(std::string_view bytes, const MemberKeys& members,
                        const LeagueConfig& config, const common::CivilTime& now,
                        std::optional<Month> closed) {
  const SignedPacket packet = Split(bytes);
  const Address* signer = nullptr;
  for (const auto& [address, key] : members)
    if (key == packet.signer) signer = &address;
  if (signer == nullptr) throw Refused("signed by an unknown key " + ShortKey(packet.signer));
  CheckSignature(packet);
  // Checked whole; the entries themselves are kept in the packet's bytes.
  Standings s = ParseStandings(packet.body, [](const StandingsEntryView&) {});
  CheckLeague(s.league, config);
  // The signature proves only which key signed. This ties the key to the address the body claims,
  // so that one member cannot send standings for another.
  if (s.from != *signer)
    throw Refused("signed by the key of " + AddressText(*signer) + ", but from " +
                  AddressText(s.from));
  // The closed month itself is refused too: with 2026-11 closed, 2026-11 fails and 2026-12 passes.
  // Without a closed month there is nothing to compare.
  if (closed && s.month <= *closed)
    throw Refused("from a closed month: " + MonthText(s.month) + " (closed up to " +
                  MonthText(*closed) + ")");
  CheckNotFuture(s.month, s.sent, s.sequence, now);
  return s;
}

Table OpenTable(std::string_view bytes, const PublicKey& hub_key, const LeagueConfig& config,
                const common::CivilTime& now) {
  const SignedPacket packet = Split(bytes);
  if (packet.signer != hub_key)
    throw Refused("signed by an unknown key " + ShortKey(packet.signer) + ", not the hub's");
  CheckSignature(packet);
  Table t = ParseTable(packet.body);
  CheckLeague(t.league, config);
  if (t.from != config.hub)
    throw Refused("from " + AddressText(t.from) + ", not from the hub " + AddressText(config.hub));
  CheckNotFuture(t.month, t.sent, t.sequence, now);
  return t;
}

}  // namespace league
