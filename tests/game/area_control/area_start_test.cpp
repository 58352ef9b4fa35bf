/*
 * Checks what area_start resets, what it sets up, and on which side of the area's script each step
 * falls. The tests fill the area state and the globals with stale values, start an area, and
 * compare the state words, the doubles' log and the effect manager's colours. The colour table's
 * double puts the record number in the first word, so area_colours[0] reads as the index that was
 * chosen.
 */
#include <gtest/gtest.h>

#include "area_world.h"
#include "class/c_pause.h"
#include "game/area_control/area_control.h"

namespace {

using area_test::AreaWorld;
using area_test::g_doubles;

TEST_F(AreaWorld, AnAreaWithoutAScriptStillGetsFogColoursGroupRequestAndMotionScale) {
  AreaState& a = g_AreaState;
  a.area = 0x403;
  a.step = 5;
  a.script_bytes[0] = a.script_bytes[1] = a.script_bytes[2] = 7;
  a.spare = 9;
  a.event = 3;
  a.least_height = -40.0f;
  state_word_a() = 0x1 | 0x100;
  area_start(&a);

  const area_test::Call* image = area_test::find("screfc_image_pass_set");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->args, (std::vector<double>{160, 220, 1500, 3000, 255, 160, 0}));
  ASSERT_NE(area_test::find("screfc_pass3_set"), nullptr);
  EXPECT_EQ(area_test::find("screfc_pass3_set")->args, std::vector<double>{28});
  EXPECT_EQ(area_test::count("screfc_shake_stop"), 1u);
  EXPECT_EQ(area_test::count("script"), 0u);

  // Each stage has a block of 48 records, so this is record 195.
  EXPECT_EQ(g_EffectManager.area_colours[0], 4u * 48 + 3);  // stage 4, area 3
  const area_test::Call* group = area_test::find("collision_group_move");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->args, (std::vector<double>{20, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(a.motion_scale, 0.6f);

  EXPECT_EQ(a.step, 0);
  for (uint8_t b : a.script_bytes) EXPECT_EQ(b, 0);
  EXPECT_EQ(a.spare, 0);
  EXPECT_EQ(a.event, 0);
  EXPECT_EQ(a.least_height, 0.0f);
  EXPECT_EQ(a.grid_exp, 11);  // the collision world's grid for 0x403
  // The size is 2 to the power of grid_exp: 1 << 11 = 2048.
  EXPECT_EQ(a.grid_size, 2048);
  EXPECT_EQ(state_word_a(), 0x100u);  // not stage 0xB: bit 0x1 cleared, the rest kept
  EXPECT_EQ(area_test::count("banner_setup_area"), 0u);
}

// The script's set-up sees the cleared area, the reset fog and the stopped sway, and runs before
// the grid, the colours, the group request and the motion scale are set, which override it.
TEST_F(AreaWorld, TheScriptRunsAfterTheResetsAndBeforeTheAreaSettings) {
  AreaState& a = g_AreaState;
  a.area = 0xB05;
  a.grid_exp = 3;
  a.least_height = 12.0f;
  scene_sway.active = 1;
  scene_sway.output_a = Vec4{1.0f, 0.0f, 2.0f, 0.0f};
  g_EffectManager.area_colours[0] = 0xdead;
  area_test::set_script_area(0xB05);
  bool ran = false;
  // Two kinds of value meet here. The sway, the least height and bit 0x1 already read as cleared,
  // while the grid exponent and the colour still hold the stale 3 and 0xdead because their steps
  // come later. The motion scale of 3 written at the end is meant to be lost: 1 is expected after
  // the call.
  g_doubles.on_script = [&] {
    ran = true;
    EXPECT_EQ(scene_sway.active, 0);
    EXPECT_EQ(scene_sway.output_a.x, 0.0f);
    EXPECT_EQ(a.least_height, 0.0f);
    EXPECT_EQ(a.grid_exp, 3);
    EXPECT_EQ(g_EffectManager.area_colours[0], 0xdeadu);
    EXPECT_EQ(state_word_a() & 0x1, 0u);
    a.motion_scale = 3.0f;
  };
  area_start(&a);
  // The checks inside the callback prove nothing if it never runs.
  ASSERT_TRUE(ran);
  EXPECT_EQ(
      area_test::names(),
      (std::vector<std::string>{"screfc_image_pass_set", "screfc_pass3_set", "screfc_shake_stop",
                                "script", "collision_group_move", "banner_setup_area"}));
  EXPECT_EQ(a.grid_exp, 10);  // set after the script: 0xB05 is not listed
  EXPECT_EQ(g_EffectManager.area_colours[0], 11u * 48 + 5);
  EXPECT_FLOAT_EQ(a.motion_scale, 1.0f);
}

TEST_F(AreaWorld, StageBAreasSetTheirVisitedBitAndTheBanner) {
  // The area byte numbers a bit across eight 32-bit words, counted from the top bit down. 0x45 is
  // 69 = 2 * 32 + 5, so word 2 and 0x80000000 >> 5; 0xFF is 255 = 7 * 32 + 31, the lowest bit of
  // word 7.
  struct Case {
    uint16_t code;
    uint32_t word, mask;  // visited bit; mask 0 = none
    uint32_t state_a_bit;
    size_t banners;
  } cases[] = {
      {0xB00, 0, 0x80000000u, 1, 1},
      {0xB45, 2, 0x80000000u >> 5, 1, 1},
      {0xBFF, 7, 0x1, 1, 1},
      {0x205, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    g_StageBVisited = StageBVisitedBits{};
    state_word_a() = 0x1 ^ c.state_a_bit;  // the bit starts opposite to what is expected
    area_test::reset();
    g_AreaState.area = c.code;
    area_start(&g_AreaState);
    EXPECT_EQ(state_word_a() & 0x1, c.state_a_bit);
    EXPECT_EQ(area_test::count("banner_setup_area"), c.banners);
    for (uint32_t w = 0; w < 8; ++w)
      EXPECT_EQ(g_StageBVisited.words[w], w == c.word ? c.mask : 0u) << w;
  }
}

TEST_F(AreaWorld, TheColourRecordFollowsTheAreaCode) {
  // The last case follows the plain rule, 7 * 48 + 47 = 383, the end of stage 7's block. The
  // others depart from it: 0x015 would give 21 but takes 53, 0x02C would give 44 but takes 50,
  // 0xB40 takes 528, the first record of stage 0xB, and 0x140 takes 192, the first of stage 4.
  struct Case {
    uint16_t code;
    uint32_t record;
  } cases[] = {{0x015, 53}, {0x02C, 50}, {0xB40, 528}, {0x140, 4 * 48}, {0x72F, 7 * 48 + 0x2F}};
  for (const Case& c : cases) {
    g_AreaState.area = c.code;
    area_start(&g_AreaState);
    EXPECT_EQ(g_EffectManager.area_colours[0], c.record) << std::hex << c.code;
  }
}

}  // namespace
