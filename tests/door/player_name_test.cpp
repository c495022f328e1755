// The name the game uses: the real name, or with ALIAS after the configuration path the
// drop file's alias where it has one.
#include "door/player_name.h"

#include <gtest/gtest.h>

#include <string>

#include "door/startup.h"
#include "support/test_door.h"

namespace {

TEST(PlayerName, TheAliasOnlyWhenAskedForAndThere) {
  struct Case {
    const char* tail;
    const char* alias;
    const char* name;
  };
  for (const Case& c :
       {Case{"VARN.CFG", "The Handle", "Real Name"},
        Case{"VARN.CFG ALIAS", "The Handle", "The Handle"},
        Case{"VARN.CFG notelnet alias", "The Handle", "The Handle"},
        Case{"VARN.CFG ALIAS", "", "Real Name"}, Case{"VARN.CFG ALIAS", "   ", "Real Name"},
        // A path is no flag: /srv/alias/VARN.CFG asks for nothing.
        Case{"/srv/alias/VARN.CFG", "The Handle", "Real Name"}}) {
    testing_support::TestDoor t;
    door::ReadCommandTail(t->state, c.tail);
    t->caller.caller_name = "Real Name";
    t->caller.alias = c.alias;
    EXPECT_EQ(door::PlayerName(*t), c.name) << c.tail << " / \"" << c.alias << "\"";
  }
}

}  // namespace
