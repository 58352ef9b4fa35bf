#include <gtest/gtest.h>

#include "area_world.h"
#include "game/area_control/area_file_hooks.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_files.h"

namespace {

using area_test::AreaWorld;

uint16_t hooked(uint16_t code, uint8_t door, const std::vector<uint32_t>& flags) {
  for (uint32_t f : flags) game_flag_set(f);
  AreaState area{};
  area.area = code;
  area.door = door;
  uint16_t file = 0xffff;
  area_load_hook(&area, &file);
  for (uint32_t f : flags) game_flag_clear(f);
  return file;
}

TEST_F(AreaWorld, EachFileHookChoosesItsAreasFileByProgress) {
  struct Case {
    uint16_t code;
    uint8_t door;
    std::vector<uint32_t> flags;
    uint16_t file;
  } cases[] = {
      {0x102, 0, {256, 313, 361}, 90},
      {0x102, 0, {256, 313}, 963},
      {0x102, 0, {256, 361}, 804},
      {0x102, 0, {}, 804},
      {0x201, 0, {270, 259}, 170},
      {0x201, 0, {270}, 363},
      {0x203, 0, {288}, 539},
      {0x203, 0, {}, 599},
      {0x309, 0, {286, 287, 276}, 200},
      {0x309, 0, {286, 287}, 388},
      {0x504, 0, {306, 308}, 328},
      {0x504, 0, {308}, 620},
      {0x805, 1, {}, 704},
      {0x805, 2, {}, 704},
      {0x805, 0, {}, 700},
      {0x805, 3, {256, 313, 361}, 700},  // only the door counts
      {0xD01, 0, {379, 375}, 64},
      {0xD01, 0, {379}, 74},
      {0xD01, 0, {375}, 137},
      {0x103, 0, {256, 313, 361}, 0xffff},  // no hook: the number stays
  };
  for (const Case& c : cases)
    EXPECT_EQ(hooked(c.code, c.door, c.flags), c.file)
        << std::hex << c.code << std::dec << " door " << int(c.door);
}

// The table has 144 entries per stage, but area bytes run to 255 and stage 15 exists.
TEST_F(AreaWorld, AreaBytesPastTheStagesBlockAndStage15HaveNoHook) {
  // 0x191 is entry 1 * 144 + 145 = 289 = 2 * 144 + 1, the entry of area 0x201.
  EXPECT_EQ(hooked(0x191, 0, {}), 0xffff);
  EXPECT_EQ(hooked(0x190, 0, {}), 0xffff);
  // 0xE90 would reach entry 14 * 144 + 144 = 2160, past the table's end.
  EXPECT_EQ(hooked(0xE90, 0, {}), 0xffff);
  for (uint16_t code : {uint16_t(0xF00), uint16_t(0xF01), uint16_t(0xFFE)})
    EXPECT_EQ(area_file_hook_of(code), nullptr) << std::hex << code;
  EXPECT_NE(area_file_hook_of(0x201), nullptr);
  EXPECT_EQ(area_file_hook_of(0x18F), nullptr);  // the last entry of stage 1's block
  AreaState area{};
  area.area = 0x805;
  area_load_hook(&area, nullptr);  // no entry for the area: nothing to write
  area_load_hook(nullptr, nullptr);
}

// The resource reset of an area load hands the hook the area's entry of the file table, so the
// area file request that follows reads the chosen file.
TEST_F(AreaWorld, TheResourceResetLoadsTheFileTheHookChose) {
  uint16_t* entry = res_area_file_entry(0x805);
  ASSERT_NE(entry, nullptr);
  const uint16_t before = *entry;
  g_AreaState.area = 0x805;
  g_AreaState.door = 2;
  res_reset_keep_ids();
  EXPECT_EQ(res_area_file_id(0x805), 704);
  g_AreaState.door = 0;
  res_reset_keep_ids();
  EXPECT_EQ(res_area_file_id(0x805), 700);
  *entry = before;
}

}  // namespace
