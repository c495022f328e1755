#pragma once
// PCBoard fixture files made from named fields: PCBOARD.SYS, the user file, USERS.SYS and
// PCBOARD.DAT. Each record is laid over a background of known non-blank bytes, so a test
// can see that every byte the door does not interpret comes back as it was.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace pcboard_testing {

// A record of `size` bytes, every byte set from its offset, then fields laid on it.
class RecordBuilder {
 public:
  RecordBuilder(size_t size, int seed) : bytes_(size, '\0') {
    for (size_t i = 0; i < size; ++i) bytes_[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  }
  // Left-aligned, padded with `pad` to the width (longer text is cut).
  RecordBuilder& Text(size_t offset, size_t width, std::string_view text, char pad = ' ') {
    std::string field(text.substr(0, std::min(width, text.size())));
    field.resize(width, pad);
    bytes_.replace(offset, width, field);
    return *this;
  }
  RecordBuilder& Integer(size_t offset, int value) {
    const auto bits = static_cast<uint16_t>(value);
    bytes_[offset] = static_cast<char>(bits & 0xFF);
    bytes_[offset + 1] = static_cast<char>(bits >> 8);
    return *this;
  }
  RecordBuilder& Byte(size_t offset, int value) {
    bytes_[offset] = static_cast<char>(value);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

struct PcboardSysFields {
  std::string display = "-1", printer = " 0", page_bell = " 0", caller_alarm = "-1";
  std::string sysop_flag = " ";
  std::string error_corrected = "-1";
  std::string graphics = "Y";
  std::string port_speed = "38400";
  std::string connect_speed = "14400";
  int user_record = 2;
  std::string first_name = "JOHN";
  int logon_minute = 600;
  int minutes_used = 0;
  std::string logon_time = "10:00";
  std::string kept_at_63 = "\x34\x12";
  std::string text_at_80 = " AB ";
  std::string full_name = "JOHN SMITH";
  int minutes_left = 45;
  int node = 3;
  char com_port = '2';
};

inline std::string Build(const PcboardSysFields& f) {
  RecordBuilder r(128, 11);
  r.Text(0, 2, f.display).Text(2, 2, f.printer).Text(4, 2, f.page_bell);
  r.Text(6, 2, f.caller_alarm).Text(8, 1, f.sysop_flag).Text(9, 2, f.error_corrected);
  r.Text(11, 1, f.graphics).Text(13, 5, f.port_speed).Text(18, 5, f.connect_speed);
  r.Integer(23, f.user_record).Text(25, 15, f.first_name).Integer(52, f.logon_minute);
  r.Integer(54, f.minutes_used).Text(56, 5, f.logon_time).Text(63, 2, f.kept_at_63);
  r.Text(80, 4, f.text_at_80).Text(84, 25, f.full_name).Integer(109, f.minutes_left);
  r.Byte(111, f.node).Byte(125, f.com_port);
  return r.bytes();
}

struct UserFileFields {
  std::string city = "BOSTON, MA";
  std::string business_phone = "617-555-0101";
  std::string home_phone = "617-555-0102";
  std::string date_last_on = "940315";
  std::string expert_mode = "Y";
  std::string protocol = "Z";
  std::string last_scan = "940301";
  int security = 20;
  int times_on = 57;
  int page_length = 23;
  int uploads = 4;
  int downloads = 9;
  std::string comment = "  Likes pyramids  ";  // 30 characters kept as read
  std::string expiration = "951231";
};

inline std::string Build(const UserFileFields& f, int seed = 5) {
  RecordBuilder r(400, seed);
  r.Text(25, 24, f.city).Text(61, 13, f.business_phone).Text(74, 13, f.home_phone);
  r.Text(87, 6, f.date_last_on).Text(98, 1, f.expert_mode).Text(99, 1, f.protocol);
  r.Text(101, 6, f.last_scan).Byte(107, f.security).Integer(108, f.times_on);
  r.Byte(110, f.page_length).Integer(111, f.uploads).Integer(113, f.downloads);
  r.Text(123, 30, f.comment).Text(185, 6, f.expiration);
  return r.bytes();
}

struct UsersSysFields {
  int written = 0;
  std::string name = "JANE Q DOE";
  std::string city = "A CITY NAME OF 25 LETTERS";
  std::string business_phone = "212-555-019999";  // all 14
  std::string home_phone = "212-555-0200";
  std::string time = "09:59 ";
  int expert_mode = 1;
  std::string protocol = "X";
  int security = 30;
  int times_on = 99;
  int page_length = 24;
  int uploads = 6;
  int downloads = 7;
  std::string comment = "Plays at night";
  int elapsed = 15;
  int expiration_day = 0;
  char pad = '\0';  // USERS.SYS texts are padded with zero bytes
};

inline std::string Build(const UsersSysFields& f) {
  RecordBuilder r(258, 29);
  r.Byte(39, f.written).Text(40, 26, f.name, f.pad).Text(66, 25, f.city, f.pad);
  r.Text(104, 14, f.business_phone, f.pad).Text(118, 14, f.home_phone, f.pad);
  r.Text(134, 6, f.time).Byte(140, f.expert_mode).Text(141, 1, f.protocol);
  r.Integer(145, f.security).Integer(147, f.times_on).Byte(149, f.page_length);
  r.Integer(150, f.uploads).Integer(152, f.downloads).Text(158, 31, f.comment, f.pad);
  r.Integer(220, f.elapsed).Integer(222, f.expiration_day);
  return r.bytes();
}

// PCBOARD.DAT with `count` lines, line 29 naming the user file.
inline std::string PcboardDat(const std::string& user_file, int count = 119) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    lines.push_back(n == 29 ? user_file : "line " + std::to_string(n));
  }
  return common::JoinCrLf(lines);
}

}  // namespace pcboard_testing
