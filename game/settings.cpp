// The game's three settings after the framework's lines of the configuration file.
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/text.h"
#include "door/draw.h"
#include "door/error_lines.h"
#include "door/exit.h"
#include "door/local_message.h"
#include "door/startup.h"
#include "game/flow.h"
#include "platform/files/files.h"

namespace game {

namespace {

// Line codes the error trap logs for a bad game field.
constexpr int kMissingField = door::error_line::kGame + 10;
constexpr int kNotANumber = door::error_line::kGame + 11;
constexpr int kTypeMismatch = 13;

// Fields of a sequential file: each ends at a comma or at the end of its line; blanks
// around a field and the quotes of a quoted field are dropped.
class FieldReader {
 public:
  explicit FieldReader(platform::LineReader& reader) : reader_(reader) {}

  std::optional<std::string> Next() {
    if (!has_line_) {
      auto line = reader_.Next();
      if (!line) return std::nullopt;
      line_ = std::move(*line);
      pos_ = 0;
      has_line_ = true;
    }
    std::string field;
    const std::string rest = common::TrimLeft(std::string_view(line_).substr(pos_));
    pos_ = line_.size() - rest.size();
    if (!rest.empty() && rest[0] == '"') {
      const size_t close = line_.find('"', pos_ + 1);
      const size_t end = close == std::string::npos ? line_.size() : close;
      field = line_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = close == std::string::npos ? line_.size() : close + 1;
      const size_t comma = line_.find(',', pos_);
      pos_ = comma == std::string::npos ? line_.size() : comma + 1;
      if (comma == std::string::npos) has_line_ = false;
      return field;
    }
    const size_t comma = line_.find(',', pos_);
    if (comma == std::string::npos) {
      field = line_.substr(pos_);
      has_line_ = false;
    } else {
      field = line_.substr(pos_, comma - pos_);
      pos_ = comma + 1;
    }
    return common::Trim(field);
  }

 private:
  platform::LineReader& reader_;
  std::string line_;
  size_t pos_ = 0;
  bool has_line_ = false;
};

bool LooksNumeric(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// Tells the sysop on the local screen which setting is wrong, for a few seconds, then
// the error trap shows the error number and logs it with the field's line code.
[[noreturn]] void BadSetting(GameDoor& g, int line, int error, std::string_view what) {
  door::LocalClear(g.door);
  door::LocalText(g.door, 10, 5, 0x0C, "Varnok: configuration error");
  door::LocalText(g.door, 12, 5, 0x0F, what);
  door::WaitSecondsOrKey(g.door, 3);
  door::ErrorTrap(g.door, line, error, g.door.state.config_path + ": " + std::string(what));
}

void ReadFields(GameDoor& g, platform::LineReader& reader) {
  FieldReader fields(reader);
  const auto unused = fields.Next();
  const auto games = fields.Next();
  if (!unused || !games || games->empty())
    BadSetting(g, kMissingField, common::error::kInputPastEnd,
               "The games-per-day field is missing after the door's lines.");
  if (!LooksNumeric(*games))
    BadSetting(g, kNotANumber, kTypeMismatch, "The games-per-day field is not a number.");
  g.max_games_per_day = static_cast<float>(common::LeadingNumber(*games));
  const auto bulletin = fields.Next();
  if (!bulletin || bulletin->empty())
    BadSetting(g, kMissingField, common::error::kInputPastEnd,
               "The bulletin path is missing after the games-per-day field.");
  g.bulletin_path = *bulletin;
}

}  // namespace

void ReadGameSettings(GameDoor& g, const std::string& command_tail) {
  door::Door& d = g.door;
  if (d.config && d.config->IsOpen()) {
    ReadFields(g, *d.config);
    d.config->Close();
    d.config.reset();
    return;
  }
  const std::string path = door::ConfigurationPath(command_tail);
  d.state.config_path = path;
  if (path.empty()) {
    // Local play without a configuration file.
    g.max_games_per_day = kLocalGamesPerDay;
    g.bulletin_path = kLocalBulletinPath;
    return;
  }
  // A local run with a configuration file: its framework lines were not read, so skip
  // them (two more for GTUSER.BBS, whose port and node follow).
  auto resolved = platform::ResolveExisting(path);
  platform::LineReader reader(resolved ? *resolved : platform::fs::path(path));
  auto first = reader.Next();
  int skip = 3;
  if (first && common::ToUpper(common::TrimRight(*first)).ends_with("GTUSER.BBS")) skip = 5;
  for (int i = 0; i < skip; ++i)
    if (!reader.Next())
      BadSetting(g, kMissingField, common::error::kInputPastEnd,
                 "The configuration file ends before the door's lines do.");
  ReadFields(g, reader);
  reader.Close();
}

}  // namespace game
