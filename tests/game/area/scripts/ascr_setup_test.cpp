// What the scripts' set-ups share: the ambient sounds' requests and the controller list's count.
#include <gtest/gtest.h>

#include "area_harness.h"
#include "game/area/ascr_setup.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {

class AscrSetup : public areatest::AreaHarness {};

// Area 0x101's sounds: index 2 placed at a point, index 0 unplaced.
TEST_F(AscrSetup, AmbientSoundsStartWithTheirPlacementFlagsAndAreKeptWithFlags4) {
  static const AreaAmbientSound kSounds[] = {{0x0101040f, 2, true, {10, 20, 30}},
                                             {0x0101050f, 0, false, {}}};
  g_AreaState.area = 0x101;
  SoundManager& m = sound_manager();
  m.request_count = 0;
  ascr_ambient_start(kSounds, 2);
  ASSERT_EQ(m.request_count, 2);
  EXPECT_EQ(m.requests[0].id, 0x0101040fu);
  EXPECT_EQ(m.requests[0].param, 0x1012u);
  EXPECT_EQ(m.requests[0].flags, 0u);
  EXPECT_EQ(m.requests[0].position.y, 20.0f);
  EXPECT_EQ(m.requests[1].param, 0x1010u);
  EXPECT_EQ(m.requests[1].flags & 0x20, 0x20u);
  for (int frame = 0; frame < 3; ++frame) {
    m.request_count = 0;
    ascr_ambient_keep(kSounds, 2);
    ASSERT_EQ(m.request_count, 2);
    EXPECT_EQ(m.requests[0].flags, 4u);
    EXPECT_EQ(m.requests[0].param, 0x1012u);
    EXPECT_EQ(m.requests[0].position.z, 30.0f);
    EXPECT_EQ(m.requests[1].flags & 0x24, 0x04u);
  }
  m.request_count = 0;
}

constexpr ControllerDescriptor kList[] = {{1, "A"}, {2, "B"}, {1, "C"}, {}, {3, "PAST_END"}};
constexpr ControllerDescriptor kFull[33] = {
    {1, "0"},  {1, "1"},  {1, "2"},  {1, "3"},  {1, "4"},  {1, "5"},  {1, "6"},  {1, "7"},
    {1, "8"},  {1, "9"},  {1, "10"}, {1, "11"}, {1, "12"}, {1, "13"}, {1, "14"}, {1, "15"},
    {1, "16"}, {1, "17"}, {1, "18"}, {1, "19"}, {1, "20"}, {1, "21"}, {1, "22"}, {1, "23"},
    {1, "24"}, {1, "25"}, {1, "26"}, {1, "27"}, {1, "28"}, {1, "29"}, {1, "30"}, {1, "31"},
    {1, "32"}};

// The runner takes the list's length from the script: the entries before the all-zero one, never
// more than its 32 states.
TEST_F(AscrSetup, ControllerListsCountTheirEntriesBeforeTheZeroOne) {
  static_assert(ascr_controller_count(kList) == 3);
  static_assert(ascr_controller_count(kFull) == 32);
  ascr_install_controllers(kList);
  EXPECT_EQ(progress().controller_count, 3u);
  ASSERT_NE(progress().controller_list, 0u);
  EXPECT_EQ(ascr_console_table(kList), progress().controller_list);  // one copy per table
  controllers_install(0, 0);
}

}  // namespace
