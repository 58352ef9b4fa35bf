/*
 * Checks how an area code becomes a table index, then a function number, then a function pointer,
 * and that codes or numbers out of range end in a harmless "none" value.
 */
#include <gtest/gtest.h>

#include "game/area/area_scripts.h"

namespace {

// 0x70c gives 7 * 256 + 12 = 1804. The last entry is 3839, and 0xf05 is clamped to 3840, not 3845.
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

TEST(AreaTablesTest, CodePastTheTablesNamesNoFunction) {
  for (uint16_t code : {uint16_t(0xf00), uint16_t(0xf05), uint16_t(0xffff)}) {
    EXPECT_EQ(area_script_of(code), 0u);
    EXPECT_EQ(area_trigger_setup_of(code), 0u);
  }
  // Number 0, which the lookups above return for "none", must give null, as must the count itself,
  // one past the highest usable number.
  EXPECT_EQ(area_function(0), nullptr);
  EXPECT_EQ(area_function(kAreaFunctionCount), nullptr);
  EXPECT_EQ(area_function(0xffffffffu), nullptr);
}

}  // namespace
