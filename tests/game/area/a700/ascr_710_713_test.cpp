// Stage 7's later rooms 0x710-0x713: the blacked-out water hall, the hall of the three gates that
// open and close again with its beacon, the drained pool and the lift room with its spinning
// part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../a404/stage4b_fixture.h"
#include "class/c_pad.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"
#include "stage7_descriptions.h"

namespace {

// Loads rooms 0x710, 0x712 and 0x713 and checks the flags, effects, clear colour and bound parts
// that their scripts leave behind. Each test calls enter and then load; effect banks, object sets,
// stage models and entry flags go in first, because the load already runs a room's set-up. Event
// tests then write a status and frame into progress() and run the controllers once per call, while
// the room tests step whole frames. Flags, progress() and g_AreaState are shared by all of them,
// so a case that reuses them has to reset them first.
class LaterRooms : public areatest::FlagsClearedArea {
 protected:
  LaterRooms() : FlagsClearedArea({130, 136, 320, 479, 560}) {}
  void TearDown() override {
    // The hook sits in the global progress block, so one left installed could run in a later
    // test's controllers_run.
    progress().area_frame_hook = 0;
    FlagsClearedArea::TearDown();
  }
  // Runs the active controllers (and the area frame hook) once on event frame f, run state s.
  static void event_frame(uint16_t f, uint8_t status = 1) {
    // Status and frame are written before the run because the controllers and the hook decide by
    // them. Status 1 is the event playing; 3 and 4 are its end or skip frames.
    progress().script_status = status;
    progress().event_frame = f;
    controllers_run();
  }
  // The offset counts bytes, not elements, and T must have the width of the stored value. Copying
  // the bytes avoids a misaligned or wrongly typed read.
  template <typename T>
  static T param(const EffectInstance* e, uint32_t at) {
    T v;
    std::memcpy(&v, e->parameters + at, sizeof v);
    return v;
  }
};

// Reads the low 24 bits of the ninth 16-byte item of the first draw environment, red in the lowest
// byte: 0x10, 0x20, 0x30 reads back as 0x302010. The environment's address must be non-zero.
uint32_t clear_colour() {
  uint64_t v;
  std::memcpy(&v, emu::to_ptr<uint8_t>(g_System.draw_env_full[0] + 16 * 8), 8);
  return uint32_t(v & 0xffffff);
}

// The live family-3 instances of the area's descriptions (bank 9, entry 3).
uint32_t described() {
  uint32_t n = 0;
  // The mask drops the id's top byte, so instances that differ only there are counted together.
  for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    n += (e->id & 0xffffff) == 0x030309;
  return n;
}

TEST_F(LaterRooms, HookInstallRefusesOnceTheEventWasSeenAndOtherwiseNamesTheHall) {
  enter(0x710);
  load();
  CharacterRecord* record = pl_char_record(1);
  ASSERT_NE(record, nullptr);
  // A marker value that the hook does not write, so a refusal that still touched the record would
  // show.
  record->area = 0x123;
  flag(320);
  EXPECT_EQ(ascr_710_hook_install(), 0);
  EXPECT_EQ(record->area, 0x123);
  EXPECT_FALSE(game_flag_test(136));
  EXPECT_EQ(progress().area_frame_hook, 0u);
  flag(320, false);
  EXPECT_EQ(ascr_710_hook_install(), 1);
  EXPECT_EQ(record->area, 0x700);
  EXPECT_TRUE(game_flag_test(136));
  EXPECT_EQ(progress().area_frame_hook, uint32_t(kHook710Frame));
}

// Frame 60 and every frame of the end or the skip; no other frame.
TEST_F(LaterRooms, FrameHookBlacksOutAtFrame60AndInEveryEndOrSkipFrame) {
  enter(0x710);
  load();
  ASSERT_NE(g_System.draw_env_full[0], 0u);
  ASSERT_EQ(ascr_710_hook_install(), 1);
  struct Case {
    uint16_t frame;
    uint8_t status;
    bool black;
  };
  for (const Case& c :
       {Case{59, 1, false}, Case{60, 1, true}, Case{61, 1, false}, Case{300, 3, true},
        Case{301, 3, true}, Case{300, 4, true}, Case{301, 4, true}}) {
    // Repainting before each case keeps one case's black from passing for the next one's.
    sys_set_clear_color(0x10, 0x20, 0x30);
    event_frame(c.frame, c.status);
    EXPECT_EQ(clear_colour(), c.black ? 0u : 0x302010u) << c.frame << " " << int(c.status);
  }
}

TEST_F(LaterRooms, E710aSpawnsItsDescriptionsAndTheBandOnceAndNothingInASkip) {
  effect_data(9, 3);
  effect_data(0, 0);
  enter(0x710);
  load();
  ASSERT_NE(areatest::area_descriptions(4), nullptr);
  evop_controller_on(0);
  // A skip frame comes first: it must spawn nothing and leave the step at 0, so that frame 2 can
  // still spawn and frame 3 shows there is no second band.
  event_frame(1, 3);
  EXPECT_EQ(effect_count(0x1c1f0000), 0u);
  EXPECT_EQ(progress().controllers[0].step, 0);
  event_frame(2);
  event_frame(3);
  ASSERT_EQ(effect_count(0x1c1f0000), 1u);
  const EffectInstance* band = first_effect(0x1c1f0000);
  EXPECT_EQ(band->category, 2u);
  EXPECT_EQ(band->colour, 0x7f7f6f5fu);
  EXPECT_EQ(band->position.x, 350.0f);
  EXPECT_EQ(band->position.y, 450.0f);
  EXPECT_EQ(band->position.z, 2430.0f);
  EXPECT_EQ(param<int16_t>(band, 2), 10);
  EXPECT_EQ(param<int16_t>(band, 4), 120);
  EXPECT_EQ(param<int16_t>(band, 6), 20);
  EXPECT_EQ(param<float>(band, 16), 100.0f);
  EXPECT_EQ(param<float>(band, 20), 240.0f);
  EXPECT_EQ(described(), 4u);
}

// ---- 0x712 and 0x713.

TEST_F(LaterRooms, Area712ByItsDrainedFlag) {
  stage_object_set(5, 69);
  effect_data(9, 3);
  for (bool dry : {false, true}) {
    SCOPED_TRACE(dry);
    // The wet pass leaves flag 130 set, which would spoil the dry pass's check without this.
    clear_flags();
    flag(479, dry);
    enter(0x712);
    load();
    ASSERT_NE(areatest::area_descriptions(4), nullptr);
    // Step 0 makes the main routine repeat its set-up now that the descriptions are there; the
    // count taken next leaves out whatever the load spawned.
    g_AreaState.step = 0;
    const uint32_t before = described();
    ascr_712_main();
    EXPECT_EQ(g_AreaState.water_level, dry ? 1210.0f : 1500.0f);
    EXPECT_EQ(game_flag_test(130), !dry);
    uint32_t guards = 0;
    for (const areatest::ObjectRow& o : objects()) guards += o.kind == 69;
    EXPECT_EQ(guards, dry ? 0u : 4u);  // the load's set-up and this one's
    EXPECT_EQ(described() - before, dry ? 0u : 4u);
    EXPECT_EQ(triggers().size(), 9u);
  }
}

class SpinRoom : public LaterRooms {
 protected:
  void TearDown() override {
    press(false);
    LaterRooms::TearDown();
  }
  static void stand(float x, float z) {
    game_player().position.x = x;
    game_player().position.z = z;
  }
  static void press(bool on) {
    if (CharacterBlock* b = pl_block_of(&game_player()))
      b->input_pressed = on ? pad_button::kCross : 0;
  }
  // True only if slot 0 has a model whose single bound entry is the spin record; a missing model
  // gives false.
  static bool bound() {
    const StageModel* m = scr_slot_model(0);
    return m && m->bound_count == 1 && m->bound_list == emu::to_addr(ascr_713_spin_record());
  }
};

// The button counts only in a frame in which the player is near; once counting, the player may
// walk away: the fourteenth counted frame sets the flag and binds the part.
TEST_F(SpinRoom, ButtonAndDistanceInOneFrameThenTheCountFinishesAnywhere) {
  stage_models();
  enter(0x713);
  load();
  // Pressing while far and then standing near without the button must not add up, so the step
  // stays 0 after both frames.
  stand(599, 1400);
  press(true);
  frame();
  stand(599, 1200);
  press(false);
  frame();
  EXPECT_EQ(ascr_713_spin().step, 0);
  press(true);
  frame();
  ASSERT_EQ(ascr_713_spin().step, 1);
  press(false);
  stand(3000, 3000);
  // The frame that starts the count is not itself counted: thirteen more leave the flag clear and
  // the next one sets it.
  frame(13);
  EXPECT_FALSE(game_flag_test(560));
  EXPECT_FALSE(bound());
  frame();
  EXPECT_TRUE(game_flag_test(560));
  EXPECT_TRUE(bound());
}

TEST_F(SpinRoom, EnteredSpinningItIsBoundAtOnceAndTurnsAboutItsCentre) {
  stage_models();
  flag(560);
  enter(0x713);
  load();
  EXPECT_TRUE(bound());
  EXPECT_EQ(ascr_713_spin().speed, 0);
  frame();
  EXPECT_EQ(ascr_713_spin().speed, 2);
  EXPECT_EQ(ascr_713_spin().angle, 2);
  // Speed grows by 2 a frame, so 41 frames would give 82; reading 64 shows the cap.
  frame(40);
  EXPECT_EQ(ascr_713_spin().speed, 64);
  const Mat4& m = ascr_713_spin_record()->matrix;
  // The centre must map onto itself and a point 100 away must stay 100 away, which together rule
  // out a turn about the world origin. The last check rules out an unturned matrix.
  Vec4 c, p;
  Vu0ApplyMatrix(c, m, Vec4{599, 512, 1000, 1});
  Vu0ApplyMatrix(p, m, Vec4{699, 512, 1000, 1});
  EXPECT_NEAR(c.x, 599, 1e-2);
  EXPECT_NEAR(c.y, 512, 1e-2);
  EXPECT_NEAR(c.z, 1000, 1e-2);
  EXPECT_NEAR(std::hypot(p.x - 599, p.z - 1000), 100, 1e-2);
  EXPECT_GT(std::fabs(p.z - 1000), 1.0f);  // it has turned
}

TEST_F(SpinRoom, GroupTwoFollowsCameraZoneOne) {
  stage_models();
  enter(0x713);
  load();
  // Going back to zone 1 shows that the group is hidden again after having been shown.
  for (uint8_t zone : {1, 2, 1}) {
    camera_zone(zone);
    frame();
    run_callbacks();
    EXPECT_EQ(stage_group_shown(0, 2), zone != 1) << int(zone);
    EXPECT_EQ(stage_group_shown(1, 2), zone != 1) << int(zone);
  }
}

TEST_F(SpinRoom, E713aMakesTheVortexAtFrame2030) {
  effect_data(2, 0);
  enter(0x713);
  load();
  evop_controller_on(1);
  // Frame 2029 must make nothing, 2030 makes the vortex, and 2031 must not add another.
  event_frame(2029);
  EXPECT_EQ(effect_count(0x1a1f0002), 0u);
  event_frame(2030);
  event_frame(2031);
  ASSERT_EQ(effect_count(0x1a1f0002), 1u);
  const EffectInstance* e = first_effect(0x1a1f0002);
  EXPECT_EQ(e->category, 2u);
  EXPECT_EQ(e->position.x, 780.0f);
  EXPECT_EQ(e->position.y, 5.0f);
  EXPECT_EQ(e->position.z, 660.0f);
  EXPECT_EQ(param<int16_t>(e, 2), 30);
  EXPECT_EQ(param<int16_t>(e, 4), 30);
  EXPECT_EQ(param<int16_t>(e, 6), 40);
  EXPECT_EQ(param<float>(e, 16), 100.0f);
  EXPECT_EQ(param<float>(e, 20), 220.0f);
  EXPECT_EQ(e->parameters[24], 6);
  EXPECT_EQ(e->parameters[25], 48);
  EXPECT_EQ(e->parameters[28], 0);
}

}  // namespace
