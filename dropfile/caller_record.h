#pragma once
// The caller record: caller and connection data, one instance for the run. The drop-file
// reader fills it, the framework keeps its time fields current, the sysop keys change a
// few fields, and the writer puts it back. Yes/no fields are -1 (yes) and 0 (no) unless
// noted; at program start every number is 0 and every text empty.
#include <cstdint>
#include <map>
#include <string>

namespace dropfile {

// The drop-file kinds; `dropfile_kind` holds one of these values, 0 before a reader ran.
enum class DropFileKind : int {
  PcboardSys = 1,
  UsersSys = 2,
  DoorSys = 3,
  CallinfoBbs = 4,
  ChainTxt = 5,
  DorinfoDef = 6,
  SfdoorsDat = 7,
  UserinfoDat = 8,
  GtuserBbs = 9,
  TribbsSys = 10,
  Door32Sys = 11,
};

enum class CallerCharset : int16_t { kCp437 = 0, kUtf8 = 1 };

// Values a reader keeps only so that its writer can put them back.
struct CarriedValues {
  // Text drop files: carried lines by line number (1-based), as read (normally trimmed);
  // carried numbers are stored already as their bare decimal digits ("007" -> "7").
  std::map<int, std::string> lines;
  // How many lines the text drop file had, up to its reader's count (0 when no reader
  // counted them): DOOR.SYS goes back as long as it came.
  int lines_read = 0;

  // PCBoard files: the whole record images as read, and the values of the user record.
  std::string pcboard_sys_image;  // 128 bytes
  std::string user_file_image;    // 400 bytes
  std::string users_sys_image;    // 258 bytes
  std::string users_file_path;    // PCBOARD.DAT line 29, untrimmed
  std::string business_phone, home_phone;
  std::string expert_mode;       // 1 character
  std::string default_protocol;  // 1 character
  int16_t page_length = 0;
  std::string user_comment;
  std::string last_scan_date;   // YYMMDD
  std::string expiration_date;  // YYMMDD
  int16_t elapsed_minutes = 0;
};

struct CallerRecord {
  std::string caller_name;
  // The caller's alias or handle, from the drop files that carry one beside the real
  // name (dropfile/alias.h); empty otherwise. Never written back.
  std::string alias;
  std::string first_name;
  std::string last_name;
  std::string city;
  std::string baud_text;  // "LOCAL" exactly marks a local run
  std::string locked_baud_text;
  int16_t com_port = 0;
  int16_t node_number = 0;
  int32_t security_level = 0;
  int16_t minutes_allowed = 0;
  int16_t logon_minute = 0;
  std::string logon_time;      // HH:MM
  std::string last_call_date;  // normally MM-DD-YY
  int16_t times_on = 0;
  int32_t uploads = 0;
  int32_t downloads = 0;
  int16_t ansi_enabled = 0;
  int16_t color_enabled = 0;
  int16_t error_corrected = 0;  // non-zero: error-correcting connection
  int16_t local_display = 0;
  int16_t printer_on = 0;
  int16_t page_bell_on = 0;
  int16_t caller_alarm_on = 0;
  std::string pcb_exit_flag;  // "", " ", "N" or "X"
  int16_t user_record = 0;
  int16_t local_mode = 0;  // 1 local run, 0 otherwise
  int16_t dropfile_kind = 0;
  std::string dropfile_path;
  int16_t minutes_used = 0;
  int16_t minutes_left = 0;
  int16_t time_adjust = 0;  // minutes; negative gives the caller more time
  // DOOR32.SYS: the connection, 0 local, 1 serial, 2 telnet; and the descriptor the BBS
  // left open for the door, as the file names it (dropfile::ParseCommHandle checks it).
  int16_t comm_type = 0;
  std::string comm_handle;
  // The character set of the caller's terminal: code page 437, which every screen is
  // made in, or UTF-8, which the caller's line translates to and from (the local screen
  // and the files stay code page 437).
  CallerCharset caller_charset = CallerCharset::kCp437;

  CarriedValues carried;
};

inline bool IsPcboardKind(int kind) {
  return kind == static_cast<int>(DropFileKind::PcboardSys) ||
         kind == static_cast<int>(DropFileKind::UsersSys);
}

}  // namespace dropfile
