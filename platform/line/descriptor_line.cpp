#include "platform/line/descriptor_line.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <span>

#include "platform/os/signals.h"

namespace platform {

namespace {

// Input read ahead of the door: at most this much waits in the buffer.
constexpr size_t kBufferLimit = 64 * 1024;
// Consumed input is dropped from the buffer's front once this much has been taken (or
// all of it), so a steady flood, which never lets the buffer run empty, cannot grow it.
constexpr size_t kCompactAfter = 16 * 1024;
constexpr int kFossilAnswer = 6484;
// The most written at once to a terminal or pipe after it showed room: a pipe takes this
// much whenever it has room at all, a terminal nearly always.
constexpr size_t kTerminalPiece = 256;
// How long a closing telnet line waits for the NUL or LF after the caller's last CR.
constexpr int kCrPartnerWaitMs = 200;
// Output kept back is written once this much has gathered, without waiting for the next
// flush: a whole screen goes out in a few large writes and the buffer stays small.
constexpr size_t kOutputChunk = 4096;

}  // namespace

bool DescriptorUsable(int fd, bool for_writing) {
  if (fd < 0) return false;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  const int mode = flags & O_ACCMODE;
  return for_writing ? (mode == O_WRONLY || mode == O_RDWR) : (mode == O_RDONLY || mode == O_RDWR);
}

void DescriptorLine::Open(int /*port*/, int& inout, bool fossil) {
  ResetState();
  const bool usable = DescriptorUsable(in_fd_, false) && DescriptorUsable(out_fd_, true);
  open_ = usable;
  if (fossil) inout = usable ? kFossilAnswer : 0;
}

void DescriptorLine::DecodeTelnetInput() {
  if (!telnet_) telnet_ = std::make_unique<TelnetDecoder>();
}

void DescriptorLine::Close() {
  Flush();
  // The partner of the caller's last CR may still be on its way: a short, bounded wait
  // for it, byte by byte so that nothing after it is taken from the host (no clock of
  // the door's: the BBS reads the line again once the door is gone).
  for (int bytes = 0; open_ && !lost_ && telnet_ && telnet_->AfterCr() && bytes < 8; ++bytes) {
    pollfd p{in_fd_, POLLIN, 0};
    if (poll(&p, 1, kCrPartnerWaitMs) <= 0 || (p.revents & POLLIN) == 0) break;
    char byte = 0;
    if (read(in_fd_, &byte, 1) != 1) break;
    Deliver(std::string_view(&byte, 1));
  }
  open_ = false;
}

void DescriptorLine::Deliver(std::string_view wire) {
  if (!telnet_ && !utf8_) {
    buffer_.append(wire);
    return;
  }
  if (!utf8_) {
    telnet_->Decode(wire, buffer_);
    return;
  }
  std::string data;
  if (telnet_) telnet_->Decode(wire, data);
  utf8_in_.Decode(telnet_ ? std::string_view(data) : wire, buffer_);
}

void DescriptorLine::Fill() {
  if (!open_ || lost_) return;
  if (read_pos_ > 0 && (read_pos_ == buffer_.size() || read_pos_ >= kCompactAfter)) {
    buffer_.erase(0, read_pos_);
    read_pos_ = 0;
  }
  while (Pending() < kBufferLimit) {
    pollfd p{in_fd_, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if (p.revents & POLLNVAL) {
      lost_ = true;
      return;
    }
    char buf[4096];
    const ssize_t n = read(in_fd_, buf, sizeof buf);
    if (n > 0) {
      Deliver(std::string_view(buf, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    lost_ = true;  // end of input, or EIO / ECONNRESET: the caller is gone
    return;
  }
}

bool DescriptorLine::Lost() {
  if (!open_) return false;
  if (!lost_ && (HangupReceived() || !CarrierPresent())) lost_ = true;
  return lost_;
}

void DescriptorLine::ReportIfLost() {
  if (Lost()) NotifyCarrierLost();
}

void DescriptorLine::PurgeInput() {
  Fill();
  buffer_.clear();
  read_pos_ = 0;
  ReportIfLost();
}

bool DescriptorLine::CharWaiting() {
  Fill();
  if (Pending() > 0) return true;
  ReportIfLost();
  return false;
}

uint8_t DescriptorLine::ReadChar() {
  if (Pending() == 0) Fill();
  if (Pending() == 0) {
    ReportIfLost();
    return 0;
  }
  return static_cast<uint8_t>(buffer_[read_pos_++]);
}

bool DescriptorLine::WaitForRoom() {
  pollfd p[2] = {{out_fd_, POLLOUT, 0}, {HangupFd(), POLLIN, 0}};
  const size_t count = HangupFd() >= 0 ? 2 : 1;
  bool ready;
  if (clock_ != nullptr) {
    ready = clock_->Wait(std::span<pollfd>(p, count), output_deadline_ms_);
  } else {
    int n;
    while ((n = poll(p, count, -1)) < 0 && errno == EINTR) {
    }
    ready = n > 0;
  }
  if (!ready) {
    // The caller has read nothing up to the deadline.
    if (clock_ != nullptr && output_deadline_ms_ >= 0) stalled_ = true;
    return false;
  }
  if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) lost_ = true;
  return !HangupReceived() && !lost_;
}

ssize_t DescriptorLine::Write(std::string_view bytes) {
  // On a socket, a closed peer must not raise SIGPIPE even before the program's own
  // dispositions are set.
  // MSG_DONTWAIT: a caller who stops reading makes the send return EAGAIN instead of
  // blocking, so the wait for room below also watches for a hang-up and the deadline.
  if (!not_socket_) {
    const ssize_t n = send(out_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0 || errno != ENOTSOCK) return n;
    not_socket_ = true;
  }
  // A terminal or pipe shared with the BBS cannot be made non-blocking; wait for room (or
  // a hang-up, or the deadline) first, and write a piece small enough for the room there
  // is, so a write that blocks anyway is rare; a signal during one ends it (EINTR).
  if (!WaitForRoom()) {
    errno = stalled_ ? ETIMEDOUT : EINTR;
    return -1;
  }
  return write(out_fd_, bytes.data(), std::min(bytes.size(), kTerminalPiece));
}

void DescriptorLine::SendText(std::string_view text) {
  if (!open_) return;
  // Through the codecs on the way out: code page 437 to UTF-8, then telnet's 255 doubled.
  if (!utf8_ && !escape_telnet_) {
    output_.append(text);
  } else if (!escape_telnet_) {
    Cp437ToUtf8Output(text, output_);
  } else if (!utf8_) {
    TelnetEscape(text, output_);
  } else {
    std::string utf8;
    Cp437ToUtf8Output(text, utf8);
    TelnetEscape(utf8, output_);
  }
  if (output_.size() >= kOutputChunk) Flush();
}

void DescriptorLine::Flush() {
  if (!open_ || output_.empty()) return;
  const std::string_view bytes = output_;
  size_t done = 0;
  while (done < bytes.size() && !Lost() && !stalled_) {
    const ssize_t n = Write(bytes.substr(done));
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == ETIMEDOUT)) continue;  // the loop test decides
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitForRoom();  // flow control or a full buffer: room, a hang-up or the deadline
      continue;
    }
    lost_ = true;  // EPIPE, EIO, ECONNRESET and the like: the caller is gone
  }
  // Written, or never to be: a lost or stalled caller's output is dropped.
  const bool unsent = done < bytes.size();
  output_.clear();
  if (output_.capacity() > 4 * kOutputChunk) output_.shrink_to_fit();  // after one large send
  ReportIfLost();
  if (stalled_ && unsent) NotifyOutputStalled();
}

bool DescriptorLine::CarrierLost() {
  Fill();
  const bool lost = Lost();
  if (lost) NotifyCarrierLost();
  return lost;
}

std::unique_ptr<CallerLine> MakeFdLine(int in_fd, int out_fd) {
  return std::make_unique<DescriptorLine>(in_fd, out_fd);
}

}  // namespace platform
