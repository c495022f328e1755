#pragma once
// A failure carrying the error number the door's error trap shows and logs
// (53 file not found, 57 device I/O error, 61 disk full, 62 input past end, ...).
#include <stdexcept>
#include <string>

namespace common {

class BasicError : public std::runtime_error {
 public:
  explicit BasicError(int number, const std::string& what = {})
      : std::runtime_error(what.empty() ? "error " + std::to_string(number) : what),
        number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// The error numbers that file and device work raises.
namespace error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIo = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error

}  // namespace common
