// COM1..COM4 driven directly: the serial device, raw 8N1 at the speed the BBS set,
// RTS/CTS and XON/XOFF, the carrier watched through DCD. Closing never hangs up.
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/line/descriptor_line.h"

namespace platform {

namespace {

std::string DeviceForPort(int port) {
  const std::string setting = "VARNOK_COM" + std::to_string(port);
  if (const char* device = std::getenv(setting.c_str()); device && *device) return device;
  return "/dev/ttyS" + std::to_string(port - 1);
}

class SerialLine : public DescriptorLine {
 public:
  SerialLine() : DescriptorLine(-1, -1) {}
  ~SerialLine() override { Release(); }

  void Open(int port, int& inout, bool fossil) override {
    Release();
    failed_ = true;
    if (fossil) inout = 0;
    if (port < 1 || port > 4) return;
    const int fd = open(DeviceForPort(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    termios mode{};
    if (tcgetattr(fd, &mode) != 0) {
      close(fd);
      return;
    }
    saved_ = mode;
    has_saved_ = true;
    const speed_t in_speed = cfgetispeed(&mode);
    const speed_t out_speed = cfgetospeed(&mode);
    cfmakeraw(&mode);
    mode.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CLOCAL | HUPCL);
    mode.c_cflag |= CS8 | CREAD | CRTSCTS;
    mode.c_iflag |= IXON | IXOFF;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    cfsetispeed(&mode, in_speed);
    cfsetospeed(&mode, out_speed);
    tcsetattr(fd, TCSANOW, &mode);
    fd_ = fd;
    SetDescriptors(fd, fd);
    int unused = 0;
    DescriptorLine::Open(port, unused, false);
    failed_ = !IsOpen();
    if (fossil) inout = IsOpen() ? 6484 : 0;
  }

  void Close() override {
    Release();
    DescriptorLine::Close();
  }

  bool CarrierLost() override { return failed_ || DescriptorLine::CarrierLost(); }

 protected:
  bool CarrierPresent() override {
    int status = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCMGET, &status) != 0) return true;  // no modem lines
    return (status & TIOCM_CAR) != 0;
  }

 private:
  void Release() {
    if (fd_ < 0) return;
    if (has_saved_) {
      // Put the port back as it was, but never with hang-up on close: the BBS keeps
      // the caller after the door.
      termios mode = saved_;
      mode.c_cflag &= ~HUPCL;
      tcsetattr(fd_, TCSANOW, &mode);
    }
    close(fd_);
    fd_ = -1;
    has_saved_ = false;
    SetDescriptors(-1, -1);
  }

  int fd_ = -1;
  bool failed_ = false;
  termios saved_{};
  bool has_saved_ = false;
};

}  // namespace

std::unique_ptr<CallerLine> MakeSerialLine() {
  return std::make_unique<SerialLine>();
}

}  // namespace platform
