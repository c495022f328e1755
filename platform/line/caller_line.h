#pragma once
// The caller's line: the serial kit's calls, over the BBS's standard input and output
// ("FD"), a serial device, or any pair of descriptors (tests use a socket pair).
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

class CallerLine {
 public:
  virtual ~CallerLine() = default;

  // The kit's open. With fossil true, `inout` receives the driver's answer: 6484 when
  // the line is usable, something else when not. With fossil false, `inout` is the IRQ
  // (the kernel's business; accepted and ignored). Throws nothing; a failed serial open
  // leaves the line closed and CarrierLost() true.
  virtual void Open(int port, int& inout, bool fossil) = 0;
  // Closes without hanging up (a port refresh must not drop the caller). Restores a
  // terminal's mode.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  virtual void PurgeInput() = 0;
  virtual bool CharWaiting() = 0;
  virtual uint8_t ReadChar() = 0;  // next byte, 0 when none; never blocks
  // May keep the bytes back, so that the many small pieces of one screen change go out
  // as one write (one packet to a telnet caller instead of one per piece); Flush sends
  // them. Whoever waits for the caller, the keyboard or time flushes first; Close does.
  virtual void SendText(std::string_view bytes) = 0;
  virtual void Flush() {}
  // True when the line is open and the carrier is gone: end of input, hang-up, a write
  // error, DCD dropped, or SIGHUP/SIGTERM received.
  virtual bool CarrierLost() = 0;

  // The descriptor a wait watches for input; -1 when closed.
  virtual int InputFd() const = 0;

  // The latest moment a send may wait for a caller who has stopped reading, on `clock`'s
  // monotonic time (< 0: none). A send still waiting then gives up what it could not
  // send, the line counts as stalled from there on (later sends give up at once), and
  // the stall handler is called. Lines that never wait to send may ignore it.
  virtual void SetOutputDeadline(class Clock* /*clock*/, int64_t /*deadline_ms*/) {}

  // Telnet's two directions are two switches. DecodeTelnetInput: the caller's bytes
  // arrive through telnet from here on (commands, negotiation and subnegotiations taken
  // out, CR NUL and CR LF read as CR). EscapeTelnetOutput: a 255 the door sends goes out
  // as IAC IAC. A host that has decoded the caller's telnet but passes the door's bytes
  // on as they are (Mystic's node terminal) wants the second alone. Nothing is ever
  // negotiated or answered. Lines that carry no telnet may ignore them.
  virtual void DecodeTelnetInput() {}
  virtual void EscapeTelnetOutput() {}
  // Both: the caller's raw telnet stream.
  void UseTelnet() {
    DecodeTelnetInput();
    EscapeTelnetOutput();
  }
  // The caller's terminal takes UTF-8 (on) or code page 437 (off, as at the start): the
  // door's code page 437 output goes out as UTF-8, with control bytes and escape
  // sequences as they are, and the caller's UTF-8 comes in as code page 437 bytes.
  virtual void UseUtf8(bool /*on*/) {}

  // Carrier-loss notification: when enabled, a call that finds the carrier gone calls
  // the handler once (the handler may throw to end the program).
  void RegisterCarrierHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  void EnableCarrierNotification(bool on) { notify_ = on; }
  bool CarrierNotificationEnabled() const { return notify_; }
  // Called once when output stalls past the output deadline (the handler may throw to
  // end the program).
  void RegisterStallHandler(std::function<void()> handler) { stall_handler_ = std::move(handler); }

 protected:
  // For implementations: report a carrier loss seen inside a call.
  void NotifyCarrierLost() {
    if (notify_ && handler_) {
      notify_ = false;  // once; the handler ends the program
      handler_();
    }
  }
  void NotifyOutputStalled() {
    if (stall_handler_) {
      const auto handler = std::move(stall_handler_);  // once
      stall_handler_ = nullptr;
      handler();
    }
  }

 private:
  std::function<void()> handler_;
  std::function<void()> stall_handler_;
  bool notify_ = false;
};

// The BBS's own driver: standard input and output, put into raw mode when a terminal
// (restored at Close and at exit).
std::unique_ptr<CallerLine> MakeStdioLine();
// COM1..COM4: /dev/ttyS0..3, or the device named by VARNOK_COM1..VARNOK_COM4; raw 8N1,
// speed left as the BBS set it, RTS/CTS and XON/XOFF; DCD watched.
std::unique_ptr<CallerLine> MakeSerialLine();
// Any pair of descriptors (not owned). For tests and for BBSes that pass sockets.
std::unique_ptr<CallerLine> MakeFdLine(int in_fd, int out_fd);

}  // namespace platform
