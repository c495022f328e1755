/*
 * Supplies what the end-to-end tests share: the text of the door's input files, the launch of
 * varn10 and the first and last steps of a caller's visit. The launch options are assembled before
 * the base class starts the process, so files the door needs must already be in its directory. The
 * play helpers wait on the emulated screen before typing, and share the board geometry with the
 * tests.
 */
#include "door_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace e2e {

std::string DoorSysText() {
  std::vector<std::string> lines = {
      "COM1:", "38400", "8",           "1",           "38400",       "Y",        "N",
      "N",     "N",     "Test Caller", "Springfield", "555-0100",    "555-0101", "SECRET",
      "100",   "5",     "12/21/26",    "3600",        "60",          "GR",       "23",
      "Y",     "1,2,3", "1",           "12/31/99",    "7",           "Z",        "0",
      "0",     "0",     "1000",        "C:\\BBS\\UP", "C:\\BBS\\DL", "Sys Op",   "Test",
      "00:00", "Y",     "Y",           "N",           "7",           "0",        "Test BBS",
      "14:55", "14:55", "32768",       "0",           "0",           "0",        "None",
      "0",     "0"};
  std::string out;
  // Bare LF on purpose: a CR LF found in DOOR.SYS after a run must come from the door.
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// The first line names the drop file, so it has to match the name the test writes. Pass the fields
// without a line end; CR LF is added here.
std::string ConfigText(const std::string& game_fields) {
  return "DOOR.SYS\r\nTest BBS\r\nSys\r\nOp\r\n" + game_fields + "\r\n";
}

namespace {

testing_support::DoorOptions Options(const fs::path& dir, const std::string& args,
                                     const std::map<std::string, std::string>& env,
                                     bool clock_control) {
  testing_support::DoorOptions options;
  options.program = fs::path(VARNOK_BUILD_DIR) / "varn10";
  options.directory = dir;
  for (size_t start = 0; start < args.size();) {
    // For "VARN.CFG FD" the blanks are at 8 and then at the size, 11. Without the cap, npos + 1
    // would wrap to 0 and the loop would start over.
    const size_t blank = std::min(args.find(' ', start), args.size());
    // Blanks in a row give an empty piece, which is dropped.
    if (blank > start) options.args.push_back(args.substr(start, blank - start));
    start = blank + 1;
  }
  options.env = env;
  options.clock_control = clock_control;
  return options;
}

}  // namespace

DoorRun::DoorRun(const fs::path& dir, const std::string& args,
                 const std::map<std::string, std::string>& env, bool clock_control)
    : DoorProcess(Options(dir, args, env, clock_control)) {}

std::string NumberField(const testing_support::CallerTerminal& t) {
  return t.Text(17, 22, 2);
}

// Cell 1 is the apex, 2 and 3 the middle row, 4 to 6 the base: cell 3 of pyramid A is at 11 + 2 =
// 13. Neither argument is range-checked.
int CellCol(int pyramid, int cell) {
  const int apex[] = {11, 30, 50, 70};
  const int offset[] = {0, -2, 2, -4, 0, 4};
  return apex[pyramid] + offset[cell - 1];
}

int CellRow(int cell) {
  return cell == 1 ? 9 : cell <= 3 ? 10 : 11;
}

void PassTitleAndInstructions(testing_support::DoorProcess& run) {
  ASSERT_TRUE(run.WaitFor([](const testing_support::CallerTerminal& t) {
    return t.Row(7).find("Varnok v1.0") != std::string::npos &&
           t.Row(23).find("ENTER") != std::string::npos;
  })) << run.terminal.Screen();
  run.Type("\r");
  ASSERT_TRUE(run.WaitForText("Would you like to view the instructions ? y/N"))
      << run.terminal.Screen();
  run.Type("n");
}

void PlayGameToItsEnd(testing_support::DoorProcess& run) {
  for (char p : std::string("abcd")) {
    // The field reads " 6" on all turns, so the cursor and the cell's own digit are checked too;
    // for 'c' that is column 50 + 4 = 54.
    ASSERT_TRUE(run.WaitFor([&](const testing_support::CallerTerminal& t) {
      return NumberField(t) == " 6" && t.CursorRow() == 22 && t.CursorCol() == 41 &&
             t.Cell(11, CellCol(p - 'a', 6)).ch == '6';
    })) << run.terminal.Screen();
    run.Type(std::string(1, p));
  }
  ASSERT_TRUE(run.WaitForText("Thats all folks!")) << run.terminal.Screen();
  run.Type("\r");
}

}  // namespace e2e
