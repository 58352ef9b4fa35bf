// Stage 4's areas 0x400 and 0x403, loaded and run as the program does: placement, sounds, the
// event set-ups by flag, the event controllers on their frames and in the skip frame, 0x403's
// high-ground bit and its screen rain.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../stage3_fixture.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_400.h"
#include "game/area/ascr_stage4.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_files.h"
#include "game/stage/area_state.h"
#include "game/stage/drops.h"

namespace {

using areatest::SoundRow;

// Lowered before and after each test, so that every area entry starts from events not yet seen
// unless the test itself says otherwise.
constexpr uint32_t kFlags[] = {453, 3075, 457, 462, 282, 291, 3078};

class Stage4Area : public areatest::Stage3Area {
 protected:
  void SetUp() override {
    Stage3Area::SetUp();
    for (uint32_t f : kFlags) flag(f, false);
    effect_data(4, 0);
    scrfx_drops_reset();
  }
  // The freeze word, the high-ground bits and the screen drops are global and are changed by tests
  // here, so they are put back before the base fixture is torn down.
  void TearDown() override {
    for (uint32_t f : kFlags) flag(f, false);
    g_System.freeze[0] = 0;
    state_word_a() &= ~kSAModes1314;
    scrfx_drops_reset();
    Stage3Area::TearDown();
  }
  void enter_area(uint16_t area, uint8_t door = 0) {
    enter(area, door);
    load();
  }
  // The event's described effects (bank 4 entry 0, kinds 0, 1 and 4, event variant).
  uint32_t described() const {
    return effect_count(0x20030004) + effect_count(0x21030004) + effect_count(0x24030004);
  }
  // Event frames from..to with the event running.
  static void event_frames(uint16_t from, uint16_t to) {
    ProgressRecord& p = progress();
    p.script_status = 1;
    // Both ends are included, and every frame in between is run because the controllers move on
    // step by step. The loop counter is wider than the frame number, so a range ending at 0xffff
    // would still finish.
    for (uint32_t f = from; f <= to; ++f) {
      p.event_frame = uint16_t(f);
      controllers_run();
    }
  }
  // The skip frame: the counter at the event's frame count, run state 3.
  static void skip_frame(uint16_t count) {
    // The controllers run just once, with the counter already at the end, so the frames jumped
    // over are never seen by them. Callers pass 400 as the count.
    ProgressRecord& p = progress();
    p.event_frame = count;
    p.script_status = 3;
    controllers_run();
  }
  // Picks requests by the frame they were recorded on: 0 is the load, and 1 and 2 are the first
  // two frames run after it.
  std::vector<SoundRow> sounds_of(uint32_t frame) const {
    std::vector<SoundRow> out;
    for (const SoundRow& s : sounds)
      if (s.frame == frame) out.push_back(s);
    return out;
  }
  static int32_t sb_file(int32_t index) { return res_file_tables().sb[index]; }
};

// ---- Area 0x400.

TEST_F(Stage4Area, Area400PlacesThePlayerAtTheEntryOfTheDoor) {
  struct Case {
    uint8_t door;
    Vec4 at;
  } cases[] = {{0, {5730, 900, 7640, 1}}, {2, {9730, 900, 7800, 1}}, {3, {8715, 900, 7800, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.door));
    enter_area(0x400, c.door);
    EXPECT_EQ(player_position().x, c.at.x);
    EXPECT_EQ(player_position().y, c.at.y);
    EXPECT_EQ(player_position().z, c.at.z);
    EXPECT_EQ(player_yaw(), 0);
  }
}

TEST_F(Stage4Area, Area400RequestsItsSoundsAtTheLoadAndKeepsThemEveryFrame) {
  enter_area(0x400, 2);
  const std::vector<SoundRow> at_load = sounds_of(0);
  ASSERT_EQ(at_load.size(), 3u);
  EXPECT_EQ(at_load[0].id, 0x1006080fu);
  EXPECT_EQ(at_load[0].param, 0x4000u);
  // The manager marks a request without a position itself.
  EXPECT_EQ(at_load[0].flags, 0x20u | kSeNoPosition);
  EXPECT_EQ(at_load[1].id, 0x1106080fu);
  EXPECT_EQ(at_load[1].param, 0x4001u);
  EXPECT_EQ(at_load[1].flags, 0u);
  EXPECT_EQ(at_load[1].position.x, 7666.0f);
  EXPECT_EQ(at_load[1].position.y, 739.0f);
  EXPECT_EQ(at_load[1].position.z, 7928.0f);
  EXPECT_EQ(at_load[1].range, 94000.0f);
  EXPECT_EQ(at_load[2].param, 0x4002u);
  EXPECT_EQ(ascr_400_side, kAscr400NoSide);
  EXPECT_EQ(g_AreaState.water_level, 720.0f);
  // The same three sounds are asked for again on each frame, with the same id and param. Only the
  // flags differ: 4 on all three, where the load had 0x20 on the first and none on the other two,
  // apart from the mark for a missing position.
  frame(2);
  for (uint32_t f : {1u, 2u}) {
    const std::vector<SoundRow> kept = sounds_of(f);
    ASSERT_EQ(kept.size(), 3u) << f;
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(kept[i].id, at_load[i].id);
      EXPECT_EQ(kept[i].param, at_load[i].param);
      EXPECT_EQ(kept[i].flags, i == 0 ? 4u | kSeNoPosition : 4u);
    }
  }
}

TEST_F(Stage4Area, Area400HandsItsCallbackOverEveryFrame) {
  enter_area(0x400);
  // The load leaves the side at kAscr400NoSide, so reading 0 after one frame shows that the frame
  // handed the callback over and that the callback then ran on the player's position.
  game_player().position.x = 7000;
  frame();
  run_callbacks();
  EXPECT_EQ(ascr_400_side, 0);
  EXPECT_EQ(triggers().size(), 26u);
}

TEST_F(Stage4Area, Area400AsksForItsEventPartsOnlyBeforeT400aWasSeen) {
  for (bool seen : {false, true}) {
    SCOPED_TRACE(seen);
    flag(453, seen);
    // Cleared before each entry, so that bit 0 left from the unseen case cannot be taken for a
    // request in the seen one.
    progress().mask_b = 0;
    enter_area(0x400);
    EXPECT_EQ(progress().mask_b & 1, seen ? 0 : 1);
    EXPECT_EQ(res_id_listed(sb_file(2)), !seen);
  }
}

TEST_F(Stage4Area, T400aEffectsComeAtFrame287OnceAndNotInASkip) {
  enter_area(0x400);
  evop_controller_on(1);
  event_frames(1, 286);
  EXPECT_EQ(described(), 0u);
  event_frames(287, 287);
  EXPECT_EQ(described(), 3u);
  event_frames(288, 300);
  EXPECT_EQ(described(), 3u);

  // The second visit jumps from frame 200 to 400, over 287, in run state 3. The controller has to
  // be switched on again after the entry, and the expected 0 also relies on the three effects of
  // the first visit being gone.
  enter_area(0x400);
  evop_controller_on(1);
  event_frames(1, 200);
  skip_frame(400);
  EXPECT_EQ(described(), 0u);
}

TEST_F(Stage4Area, T400aCameraCutsToAAtFrame1AndToBAtFrame181) {
  enter_area(0x400);
  Camera* camera = cam_game_camera();
  ASSERT_NE(camera, nullptr);
  evop_controller_on(0);
  event_frames(1, 1);
  EXPECT_EQ(camera->eye.x, 7297.37f);
  EXPECT_EQ(camera->pitch, 0xfc1);
  EXPECT_EQ(camera->yaw, 0xab2);
  EXPECT_EQ(camera->roll, 0);
  EXPECT_EQ(camera->focal_length, 430.3f);
  EXPECT_EQ(camera->mode, 3);
  // The whole stretch up to 180 is run to show that the camera holds still between the cuts and
  // does not drift towards the next one.
  event_frames(2, 180);
  EXPECT_EQ(camera->eye.x, 7297.37f);
  event_frames(181, 181);
  EXPECT_EQ(camera->eye.x, 7321.87f);
  EXPECT_EQ(camera->eye.z, 8241.38f);
  EXPECT_EQ(camera->pitch, 0x21);
  EXPECT_EQ(camera->yaw, 0xedd);
  EXPECT_EQ(progress().controllers[0].step, 2);
  event_frames(182, 271);
  EXPECT_EQ(progress().controllers[0].step, 3);
  EXPECT_EQ(camera->eye.x, 7321.87f);
}

TEST_F(Stage4Area, AControllerPastTheAreasListRunsNothing) {
  enter_area(0x400);
  Camera* camera = cam_game_camera();
  // A marker no cut would leave in place. Frames 1 to 300 take in both camera cuts, at 1 and 181,
  // and the effects at 287, so any of them running by mistake would show.
  camera->eye.x = 1;
  for (uint32_t n = 2; n < 32; ++n) evop_controller_on(n);
  event_frames(1, 300);
  EXPECT_EQ(camera->eye.x, 1.0f);
  EXPECT_EQ(described(), 0u);
}

// ---- Area 0x403.

TEST_F(Stage4Area, Area403MarksHighGroundOutsideEventsAndClearsTheDrops) {
  enter_area(0x403, 1);
  EXPECT_EQ(player_position().x, 9500.0f);
  EXPECT_EQ(player_yaw(), 0xc00);
  // The limit itself is not high ground: 1201 sets the bit and 1200 does not. During an event the
  // bit is clear even at 1500, and the drop added before the frame is kept, while outside events
  // the frame removes it.
  struct Case {
    float y;
    bool event;
    bool bit;
  } cases[] = {{1201, false, true}, {1200, false, false}, {1500, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    state_word_a() ^= kSAModes1314;  // the other value before the frame
    event_runs(c.event);
    game_player().position.y = c.y;
    ASSERT_NE(scrfx_drop_add(10, 10, 4), nullptr);
    frame();
    EXPECT_EQ((state_word_a() & kSAModes1314) != 0, c.bit);
    EXPECT_EQ(scrfx_drop_count(), c.event ? 1u : 0u);
    scrfx_drops_reset();
  }
}

TEST_F(Stage4Area, Area403SpawnsTheSecondTableWhileFlag462IsClear) {
  stage_object_set(5, 0x5f);
  stage_object_set(5, 0x55);
  for (bool opened : {false, true}) {
    SCOPED_TRACE(opened);
    flag(462, opened);
    enter_area(0x403);
    uint32_t shut = 0;
    // Only kind 0x5f is counted, as it is the one that comes and goes with flag 462. The number of
    // triggers is the same either way.
    for (const areatest::ObjectRow& o : objects()) shut += o.kind == 0x5f;
    EXPECT_EQ(shut, opened ? 0u : 1u);
    EXPECT_EQ(triggers().size(), 20u);
  }
}

// Bit 1 of mask_b follows flag 462 being clear, and bit 0 of both masks is set in the cases where
// 457 and 282 are clear. The second case has mask_b at 2 and still no file listed, so 462's part
// alone does not ask for it.
TEST_F(Stage4Area, Area403EventSetUpByItsThreeFlags) {
  struct Case {
    bool f457, f462, f282;
    uint8_t mask_a, mask_b;
  } cases[] = {{false, false, false, 1, 3},
               {true, false, true, 0, 2},
               {true, true, true, 0, 0},
               {false, true, false, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f457 << c.f462 << c.f282);
    flag(457, c.f457);
    flag(462, c.f462);
    flag(282, c.f282);
    progress().mask_a = progress().mask_b = 0;
    enter_area(0x403);
    EXPECT_EQ(progress().mask_a, c.mask_a);
    EXPECT_EQ(progress().mask_b, c.mask_b);
    EXPECT_EQ(res_id_listed(sb_file(2)), !c.f457 || !c.f282);
  }
}

TEST_F(Stage4Area, T403bCameraCutsOnAbsoluteFrames) {
  enter_area(0x403);
  Camera* camera = cam_game_camera();
  evop_controller_on(1);
  event_frames(1, 1);
  EXPECT_EQ(camera->eye.x, 8871.19f);
  // Frame 34 still shows the first view and frame 35 the second, so the cut is pinned to its exact
  // frame. The third view is only checked to be in place by frame 350.
  event_frames(2, 34);
  EXPECT_EQ(camera->eye.x, 8871.19f);
  event_frames(35, 35);
  EXPECT_EQ(camera->eye.x, 8211.30f);
  EXPECT_EQ(camera->yaw, 0xbae);
  event_frames(36, 350);
  EXPECT_EQ(camera->eye.x, 9471.14f);
  EXPECT_EQ(camera->pitch, 0xd84);
  EXPECT_EQ(progress().controllers[1].step, 3);
}

TEST_F(Stage4Area, T403bEffectsAndRainOnTheirFrames) {
  enter_area(0x403);
  evop_controller_on(2);
  // The effects come as three at frame 74, three more by 109 and one last by 349. The rain starts
  // at 110, adds to what is already there on each frame, and frame 350 takes every drop away.
  event_frames(1, 73);
  EXPECT_EQ(described(), 0u);
  event_frames(74, 74);
  EXPECT_EQ(described(), 3u);
  event_frames(75, 109);
  EXPECT_EQ(described(), 6u);
  EXPECT_EQ(scrfx_drop_count(), 0u);
  event_frames(110, 110);
  EXPECT_EQ(scrfx_drop_count(), 18u);  // (150 - 110) / 5 + 10
  event_frames(111, 111);
  EXPECT_EQ(scrfx_drop_count(), 35u);  // and 17 more
  event_frames(112, 349);
  EXPECT_EQ(described(), 7u);
  EXPECT_GT(scrfx_drop_count(), 0u);
  event_frames(350, 350);
  EXPECT_EQ(scrfx_drop_count(), 0u);
}

TEST_F(Stage4Area, T403bRainCountsItsDropsByFrameAndSkipsTheRestrictedPass) {
  enter_area(0x403);
  evop_controller_on(2);
  ControllerState& s = progress().controllers[2];
  // Setting the step by hand keeps the effects out of the way, so that only the rain is left to
  // act on frames 110 to 150.
  s.step = 4;  // the described effects are done
  g_System.freeze[0] = 0x2000000;
  event_frames(110, 150);
  EXPECT_EQ(scrfx_drop_count(), 0u);
  g_System.freeze[0] = 0;
  // With the freeze word clear again the rain is called directly: frame 150 adds (150 - 150) / 5 +
  // 10 = 10 drops, and frame 110 adds 18 more, which makes 28.
  ascr_403_rain(150);
  EXPECT_EQ(scrfx_drop_count(), 10u);
  ascr_403_rain(110);
  ASSERT_EQ(scrfx_drop_count(), 28u);
}

TEST_F(Stage4Area, ASkippedT403bClearsTheDropsAndSpawnsNothing) {
  enter_area(0x403);
  evop_controller_on(2);
  // Frame 50 is before the first effects at 74 and the rain at 110, so the one drop is the test's
  // own, and the skip has to clear it even though the rain never began.
  event_frames(1, 50);
  ASSERT_NE(scrfx_drop_add(10, 10, 4), nullptr);
  skip_frame(400);
  EXPECT_EQ(scrfx_drop_count(), 0u);
  EXPECT_EQ(described(), 0u);
}

// The room's four push walls: their strengths, each in its own condition.
TEST_F(Stage4Area, Area403sPushWallsPushByTheirStrengths) {
  enter_area(0x403, 1);
  std::vector<int16_t> strengths;
  std::vector<uint16_t> conditions;
  for (const areatest::TriggerRow& t : triggers()) {
    if (t.type != 7) continue;
    // The strength is read as a signed number: the bits 0xfe0c, for example, mean -500.
    strengths.push_back(int16_t(t.first));
    conditions.push_back(t.condition);
  }
  EXPECT_EQ(strengths, (std::vector<int16_t>{500, -500, 250, -250}));
  // adjacent_find only sees equal neighbours, so the conditions are sorted first; reaching the end
  // then means that no two walls share one.
  std::sort(conditions.begin(), conditions.end());
  EXPECT_EQ(std::adjacent_find(conditions.begin(), conditions.end()), conditions.end());
}

// 0x403's placed objects while flag 462 is set (the shut gate stays away).
TEST_F(Stage4Area, Area403PlacesItsObjects) {
  for (uint8_t kind : {0x55, 0x7f, 0x4d, 0x4e, 0x56, 0x14, 0xe7}) stage_object_set(5, kind);
  stage_object_set(6, 0xc);
  // Raised after the set-up has cleared it and before the entry, which reads it to decide on the
  // gate. The list is then compared whole, order included.
  flag(462);
  enter_area(0x403);
  const std::vector<areatest::ObjectRow> want = {
      {5, 0x55, 0, 0, {6700, 880, 7000, 1}}, {5, 0x7f, 0, 0, {6600, 880, 8200, 1}},
      {5, 0x7f, 0, 1, {6900, 880, 8200, 1}}, {5, 0x4d, 0, 0, {8200, 880, 8200, 1}},
      {5, 0x4e, 0, 0, {8200, 880, 7000, 1}}, {5, 0x56, 0, 0, {7655, 880, 7914, 1}},
      {5, 0x14, 0, 0, {7005, 880, 7400, 1}}, {5, 0xe7, 0, 0, {7035, 880, 6950, 1}},
      {6, 0xc, 0, 0, {7800, 880, 7000, 1}},
  };
  EXPECT_EQ(objects(), want);
}

}  // namespace
