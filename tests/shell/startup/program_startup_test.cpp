// The program's own start-up, run by the shared fixture: what it leaves behind is what every
// test that takes its tables from the fixture relies on.
#include <gtest/gtest.h>

#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "program_startup.h"
#include "shell/app_main.h"
#include "shell/framework_core.h"

namespace {

TEST(ProgramStartup, RunsTheApplicationStartAndTheGameInitialisation) {
  const test::ProgramStartup& s = test::program_startup();
  ASSERT_TRUE(s.started);
  EXPECT_NE(ShellGetWindow(), nullptr);
  EXPECT_EQ(AreaStartCode, kAreaStartCode);
  // The game's initialisation has run its one pass: a new game waits for its first area.
  EXPECT_EQ(game_record().state, kGameStateAreaLoad);
  EXPECT_EQ(g_AreaState.area, kAreaStartCode);
  // A second call is the same start-up.
  EXPECT_EQ(&test::program_startup(), &s);
}

}  // namespace
