// The title screen: what the caller receives, in the order it is drawn.
#include <gtest/gtest.h>

#include <string>

#include "door/door.h"
#include "game/flow.h"
#include "support/test_door.h"

namespace {

using testing_support::TestDoor;

TEST(TitleScreenTest, CentredLinesThenBoxThenTitleThenRule) {
  TestDoor td;
  game::GameDoor g(*td);
  td->state.door_start_minute = 15 * 60;
  td->caller.logon_minute = 15 * 60;
  td->caller.minutes_left = 60;
  td.ReadCaller();
  td.Type("\r");
  game::ShowTitle(g);
  const std::string caller = td.ReadCaller();
  // Each piece as the caller receives it, in drawing order.
  const std::string pieces[] = {
      "\x1b[2;",                                    // centred line, yellow
      "\x1b[4;",                                    // centred line, white
      "\x1b[10;",                                   // centred lines, light green
      "\x1b[11;",                                   //
      "\x1b[6;26f\x1b[1;34;40m\xda",                // the box, light blue, not filled
      "\x1b[7;31f\x1b[1;35;40mVarnok v1.0\x1b[0m",  // the title
      "\x1b[13;17f\x1b[1;35;40m\xcd",               // the double rule
  };
  size_t from = 0;
  for (const std::string& piece : pieces) {
    const size_t at = caller.find(piece, from);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << piece.substr(1);
    from = at + piece.size();
  }
}

}  // namespace
