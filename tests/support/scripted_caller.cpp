/*
 * Plays a fixed game against a running door by recognising each prompt on the caller's screen and
 * answering it with one key. The counter step_ drives it: Shows tells whether that step's prompt
 * is up, Ready also chooses the pyramid on a turn, and TakeKey hands out the key and moves on. On
 * a turn, Ready has to return true before TakeKey is called, because it is what sets the letter to
 * type. The free functions at the end build a drop file and examine the lines of a text.
 */
#include "support/scripted_caller.h"

#include <vector>

namespace testing_support {

namespace {

std::string NumberField(const CallerTerminal& t) {
  return t.Text(17, 22, 2);
}

}  // namespace

bool ScriptedCaller::Shows(const CallerTerminal& t) const {
  if (step_ == 0)
    return t.Row(7).find("Varnok v1.0") != std::string::npos &&
           t.Row(23).find("ENTER") != std::string::npos;
  if (step_ == 1) return t.Contains("Would you like to view the instructions ? y/N");
  if (step_ <= kLastTurn) {
    const std::string field = NumberField(t);
    // A turn is ready only when the number differs from the last one taken and the cursor has
    // reached the input position, so neither the old roll nor a half-drawn screen is answered.
    // This relies on consecutive rolls being different, as they are in kRolls.
    return field[0] == ' ' && field[1] >= '1' && field[1] <= '6' && field != previous_number_ &&
           t.CursorRow() == 22 && t.CursorCol() == 41;
  }
  if (step_ == kLastTurn + 1) return t.Contains("Thats all folks!");
  if (step_ == kLastTurn + 2) return t.Contains("Would you like to view high scores Y/n ?");
  if (step_ == kLastTurn + 3) return t.Contains("Would you like to play another game Y/n ?");
  return t.Contains("Press <ENTER> to continue:");
}

// On a turn, a true result changes state: the number is remembered and its cell marked as filled.
// A second call then returns false for as long as the same number is showing.
bool ScriptedCaller::Ready(const CallerTerminal& t) {
  if (!Shows(t)) return false;
  if (step_ >= kFirstTurn && step_ <= kLastTurn) {
    // Into the first pyramid with this number's cell free.
    previous_number_ = NumberField(t);
    const int k = previous_number_[1] - '0';
    // The second 1 (turn 7) finds filled_[0][0] set, stops at p = 1 and gives the key B. The bound
    // of 3 keeps p within the four pyramids.
    int p = 0;
    while (p < 3 && filled_[p][k - 1]) ++p;
    filled_[p][k - 1] = true;
    next_key_ = 'A' + p;
  }
  return true;
}

bool ScriptedCaller::WaitReady(DoorProcess& door, int timeout_ms) {
  // WaitFor returns at the first true, so Ready marks just one cell per turn.
  if (door.WaitFor([this](const CallerTerminal& t) { return Ready(t); }, timeout_ms)) return true;
  why_ = "step " + std::to_string(step_) + " not reached:\n" + door.terminal.Screen();
  return false;
}

std::string ScriptedCaller::TakeKey() {
  std::string key;
  // Enter answers steps 0, 26 and 29; the yes/no offers at 1, 27 and 28 get n.
  if (step_ == 0 || step_ == kLastTurn + 1 || step_ == kLastTurn + 4)
    key = "\r";
  else if (step_ >= kFirstTurn && step_ <= kLastTurn)
    key = std::string(1, char(next_key_));
  else
    key = "n";
  ++step_;
  return key;
}

// A failed wait leaves step_ and the filled cells as they were, so the same step can be tried
// again.
bool ScriptedCaller::PlayStep(DoorProcess& door, int timeout_ms) {
  if (!WaitReady(door, timeout_ms)) return false;
  door.Type(TakeKey());
  return true;
}

std::string LinuxDoorSys(const std::string& name, int minutes) {
  // DOOR.SYS values are identified by their line position, so the order matters. The time left
  // appears in seconds and then in minutes: 3600 and 60 for the default.
  const std::vector<std::string> lines = {"COM1:",
                                          "38400",
                                          "8",
                                          "1",
                                          "38400",
                                          "Y",
                                          "N",
                                          "N",
                                          "N",
                                          name,
                                          "Linux",
                                          "555-0100",
                                          "555-0101",
                                          "SECRET",
                                          "100",
                                          "5",
                                          "12/21/26",
                                          std::to_string(minutes * 60),
                                          std::to_string(minutes),
                                          "GR",
                                          "23",
                                          "Y",
                                          "1,2,3",
                                          "1",
                                          "12/31/99",
                                          "7",
                                          "Z",
                                          "0",
                                          "0",
                                          "0",
                                          "1000",
                                          "/bbs/upload",
                                          "/bbs/download",
                                          "Sys Op",
                                          "Test",
                                          "00:00",
                                          "Y",
                                          "Y",
                                          "N",
                                          "7",
                                          "0",
                                          "Linux BBS",
                                          "14:55",
                                          "14:55",
                                          "32768",
                                          "0",
                                          "0",
                                          "0",
                                          "None",
                                          "0",
                                          "0"};
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::string LineOf(const std::string& text, int number) {
  size_t start = 0;
  for (int n = 1; n < number; ++n) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos) return "";
    start = lf + 1;
  }
  size_t end = text.find('\n', start);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int LineCount(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n';
  // Counts an unterminated last line, so "a\nb" gives 2, "a\n" gives 1 and empty text 0.
  if (!text.empty() && text.back() != '\n') ++n;
  return n;
}

bool AllCrLf(const std::string& text) {
  // Empty text and text whose last line is unterminated both fail.
  if (text.empty() || text.back() != '\n') return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return true;
}

}  // namespace testing_support
