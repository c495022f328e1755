#pragma once
// A caller line over a pair of descriptors: the common part of every line kind.
// Reads never block (poll, then read what is there into a buffer); writes complete, end
// in carrier loss (EPIPE, EIO, ECONNRESET, a hang-up signal), or give up at the output
// deadline when the caller stops reading; end of input and hang-up count as carrier
// loss.
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/line/caller_line.h"
#include "platform/line/telnet_codec.h"
#include "platform/line/utf8_codec.h"
#include "platform/os/clock.h"

namespace platform {

class DescriptorLine : public CallerLine {
 public:
  DescriptorLine(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

  void Open(int port, int& inout, bool fossil) override;
  // Never closes the descriptors (they belong to whoever handed them over). A telnet
  // line first reads what is left of a CR NUL pair, so no NUL stays behind for the host.
  void Close() override;
  bool IsOpen() const override { return open_; }

  void PurgeInput() override;
  bool CharWaiting() override;
  uint8_t ReadChar() override;
  void SendText(std::string_view bytes) override;
  void Flush() override;
  bool CarrierLost() override;
  int InputFd() const override { return open_ ? in_fd_ : -1; }
  void SetOutputDeadline(Clock* clock, int64_t deadline_ms) override {
    clock_ = clock;
    output_deadline_ms_ = deadline_ms;
  }
  bool OutputStalled() const { return stalled_; }
  void DecodeTelnetInput() override;
  void EscapeTelnetOutput() override { escape_telnet_ = true; }
  void UseUtf8(bool on) override { utf8_ = on; }

  // The memory the input buffer holds: bounded whatever the caller sends.
  size_t BufferCapacity() const { return buffer_.capacity(); }

 protected:
  // Extra carrier test of a line kind (DCD on a serial port): true when present.
  virtual bool CarrierPresent() { return true; }
  // Marks the line as usable or not after a kind's own opening.
  void SetOpen(bool on) { open_ = on; }
  void SetDescriptors(int in_fd, int out_fd) {
    in_fd_ = in_fd;
    out_fd_ = out_fd;
    not_socket_ = false;
  }
  void ResetState() {
    lost_ = false;
    buffer_.clear();
    read_pos_ = 0;
    output_.clear();
  }
  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }

 private:
  void Fill();                          // reads what is there; sets lost_ on end of input
  void Deliver(std::string_view wire);  // input as read, through the codecs, into buffer_
  bool Lost();                          // lost_, a hang-up signal or the kind's own test
  void ReportIfLost();
  ssize_t Write(std::string_view bytes);  // one write; MSG_NOSIGNAL on a socket
  // Waits until the caller's side takes output (true), or for a hang-up or the output
  // deadline (false; stalled_ is set at the deadline).
  bool WaitForRoom();
  size_t Pending() const { return buffer_.size() - read_pos_; }

  int in_fd_;
  int out_fd_;
  bool open_ = false;
  bool lost_ = false;
  bool not_socket_ = false;
  Clock* clock_ = nullptr;
  int64_t output_deadline_ms_ = -1;
  bool stalled_ = false;
  std::unique_ptr<TelnetDecoder> telnet_;  // the input's decoder, when it is telnet
  bool escape_telnet_ = false;             // the output's 255 doubled
  bool utf8_ = false;
  Utf8InputDecoder utf8_in_;
  std::string buffer_;
  size_t read_pos_ = 0;
  std::string output_;  // sent and not yet written, as it goes on the wire
};

// True when the descriptor can be used in the given direction (an open descriptor of
// the right access mode).
bool DescriptorUsable(int fd, bool for_writing);

}  // namespace platform
