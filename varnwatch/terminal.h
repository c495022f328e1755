#pragma once
// The sysop's terminal while watching a node, through ncursesw (varnwatch's curses calls
// are in terminal.cpp and, for the cells and keys it shares with the door's console, in
// platform/console/curses_cells.cpp): the node's 80 x 25 screen in its colours and code page 437
// glyphs, and the sysop's keys as the local keyboard's DOS key codes. A terminal of 24
// rows, the usual default, shows the caller's rows 1..23 whole and one of the two status
// rows below them, the other on demand (kStatusRowKey).
#include <memory>
#include <string>
#include <vector>

#include "platform/watch/watch_protocol.h"

namespace varnwatch {

// Ctrl-], which the door never uses: the key that detaches.
inline constexpr char kDetachKey = 0x1d;
// F2, which the door never uses: on a terminal of 24 rows, the other status row.
inline constexpr char kStatusRowKey[] = {'\0', '<'};
// The smallest terminal that shows the node's screen: the caller's 23 rows and a status row.
inline constexpr int kFewestRows = 24;

class Terminal {
 public:
  // Curses on standard input and output; null with the reason when they are no terminal
  // or its type is unknown.
  static std::unique_ptr<Terminal> Start(std::string& why);
  virtual ~Terminal() = default;

  virtual int KeyboardFd() const = 0;
  // The keys typed since the last call, as DOS key codes (Ctrl-] as kDetachKey).
  virtual std::vector<std::string> ReadKeys() = 0;
  // True when the terminal has room for the node's screen (80 x 24 at least).
  virtual bool Fits() const = 0;
  // True when it has room for one status row only (24 rows).
  virtual bool OneStatusRow() const = 0;
  // On a terminal of one status row: the node's other status row from now on (24 or 25).
  virtual void SwitchStatusRow() = 0;
  // Shows the node's screen, with `footer` on the row below it when there is one; a
  // terminal too small for it gets a message instead.
  virtual void Draw(const platform::watch::ScreenState& screen, const std::string& footer) = 0;
  // Around the sysop's shell: the terminal given back, then taken again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The terminal put back as it was found.
  virtual void End() = 0;
};

}  // namespace varnwatch
