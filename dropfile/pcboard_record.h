#pragma once
// The byte layout of PCBoard's binary records: where each field the door uses lies, and
// how texts, flag texts, INTEGERs and byte values are taken out of and put into a record
// image. Every byte outside these fields is left as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dropfile::pcboard {

struct Field {
  size_t offset;
  size_t width;
};

// PCBOARD.SYS: one record.
inline constexpr size_t kPcboardSysSize = 128;
inline constexpr Field kSysDisplay{0, 2};
inline constexpr Field kSysPrinter{2, 2};
inline constexpr Field kSysPageBell{4, 2};
inline constexpr Field kSysCallerAlarm{6, 2};
inline constexpr Field kSysSysopFlag{8, 1};
inline constexpr Field kSysErrorCorrected{9, 2};
inline constexpr Field kSysGraphics{11, 1};
inline constexpr Field kSysPortSpeed{13, 5};
inline constexpr Field kSysConnectSpeed{18, 5};
inline constexpr Field kSysUserRecord{23, 2};
inline constexpr Field kSysFirstName{25, 15};
inline constexpr Field kSysLogonMinute{52, 2};
inline constexpr Field kSysMinutesUsed{54, 2};
inline constexpr Field kSysLogonTime{56, 5};
inline constexpr Field kSysField80{80, 4};
inline constexpr Field kSysFullName{84, 25};
inline constexpr Field kSysMinutesLeft{109, 2};
inline constexpr Field kSysNode{111, 1};
inline constexpr Field kSysComPort{125, 1};

// The BBS user file: record n at (n - 1) * 400.
inline constexpr size_t kUserRecordSize = 400;
inline constexpr Field kUserCity{25, 24};
inline constexpr Field kUserBusinessPhone{61, 13};
inline constexpr Field kUserHomePhone{74, 13};
inline constexpr Field kUserDateLastOn{87, 6};
inline constexpr Field kUserExpertMode{98, 1};
inline constexpr Field kUserProtocol{99, 1};
inline constexpr Field kUserLastScan{101, 6};
inline constexpr Field kUserSecurity{107, 1};
inline constexpr Field kUserTimesOn{108, 2};
inline constexpr Field kUserPageLength{110, 1};
inline constexpr Field kUserUploads{111, 2};
inline constexpr Field kUserDownloads{113, 2};
inline constexpr Field kUserComment{123, 30};
inline constexpr Field kUserExpiration{185, 6};

// USERS.SYS: record 1.
inline constexpr size_t kUsersSysSize = 258;
inline constexpr Field kUsersWritten{39, 1};
inline constexpr Field kUsersName{40, 26};
inline constexpr Field kUsersCity{66, 25};
inline constexpr Field kUsersBusinessPhone{104, 14};
inline constexpr Field kUsersHomePhone{118, 14};
inline constexpr Field kUsersTime{134, 6};
inline constexpr Field kUsersExpertMode{140, 1};
inline constexpr Field kUsersProtocol{141, 1};
inline constexpr Field kUsersSecurity{145, 2};
inline constexpr Field kUsersTimesOn{147, 2};
inline constexpr Field kUsersPageLength{149, 1};
inline constexpr Field kUsersUploads{150, 2};
inline constexpr Field kUsersDownloads{152, 2};
inline constexpr Field kUsersComment{158, 31};
inline constexpr Field kUsersElapsed{220, 2};
inline constexpr Field kUsersExpirationDay{222, 2};

// PCBOARD.DAT: line 29 names the user file; the file has at least 119 lines.
inline constexpr int kPcboardDatUserFileLine = 29;
inline constexpr int kPcboardDatLines = 119;

// Reading from an image (the image is at least offset + width long).
std::string_view Raw(std::string_view image, Field f);
std::string TrimmedText(std::string_view image, Field f);
// Zero bytes read as blanks, then trimmed (USERS.SYS texts are zero-padded).
std::string ZeroPaddedText(std::string_view image, Field f);
int16_t Integer(std::string_view image, Field f);  // little-endian, two's complement
uint8_t Byte(std::string_view image, Field f);
int16_t Flag(std::string_view image, Field f);  // -1 for "-1", else 0

// Writing into an image.
void PutText(std::string& image, Field f, std::string_view text);  // padded or cut
void PutInteger(std::string& image, Field f, long long value);     // low 16 bits
void PutByte(std::string& image, Field f, uint8_t value);
void PutFlag(std::string& image, Field f, long long value);  // "-1" for yes, " 0" for no

// The user file's date last on YYMMDD shown as MM-DD-YY, and back.
std::string DateLastOnText(std::string_view yymmdd);
std::string DateLastOnDigits(std::string_view mm_dd_yy);

}  // namespace dropfile::pcboard
