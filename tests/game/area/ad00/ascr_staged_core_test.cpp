// Stage D's area 0xD05 (and 0xD08's zone groups) loaded and run as the program does: the way-back
// flag that follows the core's state, the hall group the camera zone hides, the core's event with
// its glare fade and the part it wakes, and the stage object's turn of group 3 about the hall's
// pivot.
#include <gtest/gtest.h>

#include <cmath>

#include "../a404/stage4b_fixture.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_staged.h"
#include "game/camera/camera.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/wp7a_core.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace {

// Loads area 0xD05 or 0xD08 through the shared fixture, then either runs whole frames or calls one
// controller directly with a hand-made ControllerState. A direct call bypasses the frame loop, so
// the test writes event_frame itself first; that and script_status live in the shared progress(),
// which is why TearDown zeroes both. Stage models are prepared before load(), screen modules after
// it, and modules are told apart by a tag kept in their priority field.
class StageDCore : public areatest::FlagsClearedArea {
 protected:
  StageDCore() : FlagsClearedArea({130, 547, 776}) {}
  void TearDown() override {
    progress().event_frame = 0;
    progress().script_status = 0;
    screfc_reset();
    FlagsClearedArea::TearDown();
  }
  static ScreenEffectModule* glare(uint8_t tag) {
    ScreenEffectModule* m = screfc_add_module(kScreenEffectBloomGlare, 1);
    if (m) {
      m->priority = tag;
      m->enable = 1;
    }
    return m;
  }
};

TEST_F(StageDCore, D05WayBackFollowsTheCoreEveryFrame) {
  enter(0xd05);
  load();
  EXPECT_NE(obj_find(4, 0x7a, kCoreController), nullptr) << "the set-up's free part";
  // The repeated true matters: flag 130 has just been put back to the wrong value, so a script
  // that wrote it only when 776 changed would fail in the third round.
  for (bool awake : {false, true, true, false}) {
    flag(776, awake);
    flag(130, awake);  // the opposite of what the frame must leave
    frame();
    EXPECT_EQ(game_flag_test(130), !awake) << awake;
  }
}

TEST_F(StageDCore, D05AndD08CameraZoneOneHidesGroup1OfBothModels) {
  for (uint16_t area : {0xd05, 0xd08}) {
    SCOPED_TRACE(area);
    stage_models();
    enter(area);
    load();
    for (uint8_t zone : {1, 0, 2, 1}) {
      SCOPED_TRACE(int(zone));
      camera_zone(zone);
      frame();
      run_callbacks();
      EXPECT_EQ(stage_group_shown(0, 1), zone != 1);
      EXPECT_EQ(stage_group_shown(1, 1), zone != 1);
    }
  }
}

TEST_F(StageDCore, D05GlareFadesOutOnItsTaggedModulesAndIsOffFrom99) {
  enter(0xd05);
  load();
  screfc_reset();
  ScreenEffectModule* tagged = glare(1);
  ScreenEffectModule* other = glare(2);
  ASSERT_TRUE(tagged && other);
  // 0x55 is 85, above where the fade starts, so the byte shows whether it was written: untouched
  // at 34, 36 at frame 35, then 1 at 98, about 0.56 less a frame.
  tagged->bytes()[19] = other->bytes()[19] = 0x55;
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  for (uint16_t f = 1; f <= 101; ++f) {
    progress().event_frame = f;
    TD05A_EFFECT_CONTROL(&s);
    if (f == 34) {
      EXPECT_EQ(tagged->bytes()[19], 0x55) << "not yet";
    }
    if (f == 35) {
      EXPECT_EQ(tagged->bytes()[19], 36);
    }
    if (f == 98) {
      EXPECT_EQ(tagged->bytes()[19], 1);
      EXPECT_EQ(tagged->enable, 1);
    }
    if (f == 99) {
      EXPECT_EQ(tagged->enable, 0);
    }
  }
  EXPECT_EQ(s.step, 2);
  EXPECT_EQ(other->bytes()[19], 0x55);
  EXPECT_EQ(other->enable, 1);
  // Skipped: only the switch by flag 547.
  for (bool seen : {false, true}) {
    // enable starts at the opposite of what is expected, so a call that does nothing fails in both
    // rounds.
    flag(547, seen);
    tagged->enable = seen ? 1 : 0;
    progress().script_status = 3;
    TD05A_EFFECT_CONTROL(&s);
    EXPECT_EQ(tagged->enable, seen ? 0 : 1) << seen;
    EXPECT_EQ(other->enable, 1);
  }
}

TEST_F(StageDCore, D05CoreControlCutsAndWakesThePartAt180) {
  enter(0xd05);
  load();
  Camera* camera = cam_game_camera();
  ASSERT_NE(camera, nullptr);
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  for (uint16_t f = 1; f <= 200; ++f) {
    progress().event_frame = f;
    TD05A_CORE_CONTROL(&s);
    if (f == 1) {
      EXPECT_EQ(camera->eye.x, 1414.91f);
    }
    if (f == 179) {
      EXPECT_EQ(obj_find(4, 0x7a, kCoreBurst), nullptr);
    }
  }
  EXPECT_EQ(camera->eye.x, 3060.49f);
  const GameObject* burst = obj_find(4, 0x7a, kCoreBurst);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->position.x, 2500.0f);
  EXPECT_EQ(burst->position.z, 3850.0f);
  EXPECT_EQ(burst->fade, 0) << "no delay";
}

TEST_F(StageDCore, D05PivotTurnsGroup3AboutTheHallPointWithItsSounds) {
  stage_models();
  // Given before enter() so that the model has its group matrices while the area loads. They lie
  // in console memory because the model stores an address, not a host pointer, and reaching group
  // 3 takes four.
  while_loading([] {
    if (StageModel* m = scr_slot_model(0)) {
      m->group_count = 4;
      m->group_matrices = emu::to_addr(emu::console_static<Mat4>(4));
    }
  });
  enter(0xd05);
  load();
  sounds.clear();
  GameObject* object = emu::console_static<GameObject>(1);
  ASSERT_NE(object, nullptr);
  Mat4 out;
  // Both calls pass 0x400, a quarter of a 0x1000 turn, yet the group must end a quarter turn round
  // and not a half: the angle is the whole turn, not an addition.
  for (uint8_t turning : {0, 1}) {
    object->sub_state = turning;
    ascr_d05_scr_matrix_set(object, 0, 0x400, 0, 1.0f, &out);
  }
  frame();
  uint32_t kept = 0, turned = 0;
  for (const areatest::SoundRow& r : sounds) {
    // Bit 0 is masked off since the sound manager sets it on unplaced requests. Both calls must
    // give the first sound; the other comes with sub_state 1 alone.
    if (r.id == 0x1009e06 && (r.flags & ~1u) == 4) ++kept;
    if (r.id == 0x1706080f && (r.flags & ~1u) == 0) ++turned;
    if (r.id == 0x1009e06 || r.id == 0x1706080f) {
      EXPECT_EQ(r.param, emu::to_addr(object));
    }
  }
  EXPECT_EQ(kept, 2u) << "every call";
  EXPECT_EQ(turned, 1u) << "only while the object turns";
  const Mat4* group = scr_group_params(scr_slot_model(0), 3);
  ASSERT_NE(group, nullptr);
  const Vec4 pivot = {221.51f, 2153.14f, 5498.65f, 1};
  // Starts 100 units along x. The turn must bring x back to 221.51 and put the 100 into z; its
  // sign, the direction of the turn, is left open.
  Vec4 moved, off = {321.51f, 2153.14f, 5498.65f, 1};
  Vu0ApplyMatrix(moved, *group, pivot);
  EXPECT_NEAR(moved.x, pivot.x, 1e-2f);
  EXPECT_NEAR(moved.z, pivot.z, 1e-2f);
  Vu0ApplyMatrix(moved, *group, off);
  EXPECT_NEAR(moved.x, pivot.x, 1e-2f) << "a quarter turn about the point";
  EXPECT_NEAR(std::fabs(moved.z - pivot.z), 100, 1e-2f);
}

}  // namespace
