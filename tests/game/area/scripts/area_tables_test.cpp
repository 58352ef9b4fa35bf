// The area tables as the program's start-up hands them down: an area code finds its script and
// trigger set-up, a code past the tables or an index past the functions finds nothing.
#include <gtest/gtest.h>

#include "game/area/area_scripts.h"
#include "game/area/ascr_stage0.h"
#include "program_startup.h"

namespace {

TEST(AreaTablesTest, AreaCodeGivesStageBlockAndAreaByte) {
  struct Case {
    uint16_t code;
    uint32_t entry;
  } cases[] = {
      {0x000, 0},
      {0x0ff, 255},
      {0x100, 256},
      {0x70c, 7 * 256 + 0x0c},
      {0xeff, kAreaTableEntries - 1},
      // Stage 15 and above lie past the fifteen blocks.
      {0xf00, kAreaTableEntries},
      {0xf05, kAreaTableEntries},
      {0xffff, kAreaTableEntries},
  };
  for (const Case& c : cases) EXPECT_EQ(area_table_entry(c.code), c.entry) << std::hex << c.code;
}

TEST(AreaTablesTest, TheStartUpInstallsTheScriptsAndTriggerSetUps) {
  ASSERT_TRUE(test::program_startup().started);
  EXPECT_EQ(area_function(area_script_of(0x001)), ascr_001_main);
  EXPECT_EQ(area_function(area_trigger_setup_of(0x001)), ascr_001_triggers);
  EXPECT_EQ(area_function(area_script_of(0x081)), ascr_081_main);
  EXPECT_EQ(area_function(area_trigger_setup_of(0x081)), nullptr);
  EXPECT_EQ(area_function(area_script_of(0x002)), nullptr);
  for (uint16_t code : {uint16_t(0xf00), uint16_t(0xf05), uint16_t(0xffff)}) {
    EXPECT_EQ(area_script_of(code), 0u);
    EXPECT_EQ(area_trigger_setup_of(code), 0u);
  }
  EXPECT_EQ(area_function(0), nullptr);
  EXPECT_EQ(area_function(kAreaFunctionCount), nullptr);
  EXPECT_EQ(area_function(0xffffffffu), nullptr);
}

}  // namespace
