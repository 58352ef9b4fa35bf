// Area 0x400's frame callback and exit prefetches, on a synthetic set-up that does what the
// area's script does: the water list handed to the scene and the side byte set to "none".
#include <gtest/gtest.h>

#include <vector>

#include "area_harness.h"
#include "game/area/ascr_400.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/water.h"

namespace {

using areatest::AreaHarness;

// Borrows room 0x280 for a loaded area with stage models, then sets the side byte and the water
// list by hand. The side byte is a global that the callback changes, so it has to be reset before
// each test.
class Area400 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    enter(0x280);
    stage_models();
    load();
    ascr_400_side = kAscr400NoSide;
    scrfx_set_stage_data(0, ascr_400_water_list(), 0);
    game_record().difficulty = 1;
  }
  void TearDown() override {
    game_record().difficulty = 1;
    AreaHarness::TearDown();
  }
  // Only moves the player; nothing reacts until the test calls ascr_400_water_groups itself.
  static void at(float x, float z) {
    game_player().position.x = x;
    game_player().position.z = z;
  }
  // The kind word tells whether a surface is drawn: 4 when it is, 1 when it is not.
  static uint32_t type(uint32_t n) { return ascr_400_waters()[n].kind; }
  static bool shown(uint32_t group) {
    return stage_group_shown(0, group) && stage_group_shown(1, group);
  }
  // Not the negation of shown: a group visible in just one of models 0 and 1 fails both checks, so
  // the two models must agree.
  static bool hidden(uint32_t group) {
    return !stage_group_shown(0, group) && !stage_group_shown(1, group);
  }
};

TEST_F(Area400, TheLineXEquals7200SwitchesGroupOneAndTheFirstSurface) {
  at(7199, 0);
  ascr_400_water_groups();
  EXPECT_TRUE(hidden(1));
  EXPECT_TRUE(shown(2));
  EXPECT_EQ(type(0), 1u);
  // The line itself belongs to the upper side: 7199 still gives side 0, 7200 gives side 1.
  at(7200, 0);
  ascr_400_water_groups();
  EXPECT_TRUE(shown(1));
  EXPECT_EQ(type(0), 4u);
  EXPECT_EQ(ascr_400_side, 1);
}

TEST_F(Area400, TheSecondSurfaceIsDrawnFromZ7750) {
  struct Case {
    float z;
    uint32_t type;
  };
  // The order goes up and down across 7750, so the word must be set again in both directions on
  // every call. The x stays at 7000, which shows that this surface does not depend on the 7200
  // line.
  for (const Case& c : {Case{7750, 4}, Case{7749, 1}, Case{9000, 4}, Case{0, 1}}) {
    SCOPED_TRACE(c.z);
    at(7000, c.z);
    ascr_400_water_groups();
    EXPECT_EQ(type(1), c.type);
  }
}

TEST_F(Area400, GroupTwoIsHiddenOnlyPast7900) {
  // Two calls are needed here: the first one switches sides and leaves group 2 hidden for that
  // frame, and only the second shows the lasting state.
  at(7900, 0);
  ascr_400_water_groups();
  ascr_400_water_groups();
  EXPECT_TRUE(shown(2));
  at(7901, 0);
  ascr_400_water_groups();
  EXPECT_TRUE(hidden(2));
  EXPECT_TRUE(shown(1));
}

// The side byte starts at "none", so the first call switches: between 7200 and 7900 group 2
// ends that frame hidden and is shown again by the next call.
TEST_F(Area400, TheFirstCallAfterTheSetUpHidesGroupTwoForOneFrame) {
  at(7500, 0);
  ascr_400_water_groups();
  EXPECT_TRUE(hidden(2));
  EXPECT_TRUE(shown(1));
  ascr_400_water_groups();
  EXPECT_TRUE(shown(2));
}

TEST_F(Area400, CrossingUpwardHidesGroupTwoForOneFrameAndDownwardDoesNot) {
  // Two calls settle the side at 0, so the hiding seen at 7300 comes from the crossing and not
  // from the "none" start value.
  at(7000, 0);
  ascr_400_water_groups();
  ascr_400_water_groups();
  at(7300, 0);
  ascr_400_water_groups();
  EXPECT_TRUE(hidden(2));
  ascr_400_water_groups();
  EXPECT_TRUE(shown(2));
  // Going down changes the side from 1 to 0 and hides group 1, while group 2 stays visible even in
  // the frame of the crossing.
  at(7100, 0);
  ascr_400_water_groups();
  EXPECT_TRUE(shown(2));
  EXPECT_TRUE(hidden(1));
  EXPECT_EQ(ascr_400_side, 0);
}

// Both records stay in the list for the height look-up whatever their type words.
TEST_F(Area400, TheHeightLookUpKeepsBothSurfacesWhenTheyAreNotDrawn) {
  // Puts both surfaces in the undrawn state first; the asserts stop the test if that fails, as the
  // look-ups would then prove nothing.
  at(0, 0);
  ascr_400_water_groups();
  ASSERT_EQ(type(0), 1u);
  ASSERT_EQ(type(1), 1u);
  EXPECT_FLOAT_EQ(water_level_at(Vec4{7700, 0, 5000, 1}), 800.0f);
  EXPECT_FLOAT_EQ(water_level_at(Vec4{9000, 0, 8000, 1}), 720.0f);
}

// Keeps the closing -1 in the copy, so a null list (empty result) can be told from a list that
// holds no files (just -1).
std::vector<int32_t> files(const int32_t* list) {
  std::vector<int32_t> out;
  if (!list) return out;
  for (; *list != -1; ++list) out.push_back(*list);
  out.push_back(-1);
  return out;
}

TEST_F(Area400, ThePrefetchListsFollowCharacterSetAndDifficulty) {
  struct Case {
    uint8_t character, emset, difficulty;
    std::vector<int32_t> to202, to401;
  };
  const std::vector<int32_t> others = {598, 367, 365, 931, 641, 756, 406, 481, -1};
  const std::vector<int32_t> plain401 = {488, 367, 406, 481, -1};
  const std::vector<int32_t> set1401 = {488, 367, 406, 481, 822, 823, -1};
  // Characters 2 and 4 get the same lists whatever the set and difficulty. For character 0 the set
  // decides, and difficulty matters in set 1, where file 931 is present at 2 and 3 but not at 1.
  // Set 4 has no list for either exit.
  const Case cases[] = {
      {2, 0, 1, others, plain401},
      {2, 1, 3, others, plain401},
      {4, 7, 0, others, plain401},
      {0, 0, 1, {598, 367, 406, 481, -1}, plain401},
      {0, 1, 1, {598, 367, 365, 406, 481, 822, 823, -1}, set1401},
      {0, 1, 2, {598, 367, 365, 931, 406, 481, 822, 823, -1}, set1401},
      {0, 1, 3, {598, 367, 365, 931, 406, 481, 822, 823, -1}, set1401},
      {0, 2, 1, {598, 367, 760, 756, 406, 481, -1}, plain401},
      {0, 3, 0, {598, 367, 760, 756, 406, 481, -1}, plain401},
      {0, 4, 1, {}, {}},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: character 2, set 1, difficulty 3
    // reads 213.
    SCOPED_TRACE(c.character * 100 + c.emset * 10 + c.difficulty);
    character(c.character);
    g_AreaState.emset = c.emset;
    game_record().difficulty = c.difficulty;
    EXPECT_EQ(files(ascr_400_prefetch0_files()), c.to202);
    EXPECT_EQ(files(ascr_400_prefetch1_files()), c.to401);
  }
  character(0);
}

}  // namespace
