#pragma once
// The caller's connection on a TCP port of the loopback interface that the BBS listens
// on and names on the door's command line (ENiGMA½'s socket doors: DOOR32.SYS says handle
// -1, the door connects). The BBS has done the telnet: the connection carries the
// caller's plain bytes both ways, and the session ends when the BBS closes it.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/clock.h"

namespace platform {

// How long the door waits for the BBS to take the connection: it is listening already.
inline constexpr int64_t kPortConnectWaitMs = 2000;

// The port of a command-line word's value: decimal digits only, 1..65535; nullopt for
// anything else (empty, signed, a fraction, trailing text, out of range).
std::optional<int> ParsePortNumber(std::string_view text);

// Connects to 127.0.0.1:`port`, waiting in `clock`'s poll no longer than `wait_ms`. The
// connected socket (blocking, close-on-exec, no Nagle delay), owned by the caller; -1
// with the reason in `problem` ("connection refused", "no answer within 2 s") when the
// port does not answer.
//
// Any local user may listen on a free port first, so the connection is kept only when
// the socket at its other end is the door's own user's or root's (LoopbackPeerUid);
// otherwise it is closed before a byte is sent and -1 comes back with the listener's
// user in `problem`.
int ConnectLoopbackPort(int port, Clock& clock, int64_t wait_ms, std::string& problem);

// The user of the socket at the other end of `fd`, a TCP connection over the loopback
// interface: the kernel's socket tables (/proc/net/tcp and tcp6, which name every
// socket's user) are searched for it. nullopt when neither table has it.
std::optional<uid_t> LoopbackPeerUid(int fd);

// The user of the entry of a socket table (the text of /proc/net/tcp or tcp6) whose local
// and remote addresses are `local` and `remote`, in the table's own form ("0100007F:1F90"
// for 127.0.0.1:8080 on a little-endian machine); nullopt when no entry has them.
std::optional<uid_t> SocketTableUid(std::string_view table, std::string_view local,
                                    std::string_view remote);

}  // namespace platform
