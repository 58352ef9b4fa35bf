// Stage D's areas 0xD02-0xD04 loaded and run as the program does: the landing's placed glows and
// its questions, the lift's rise with the riders, the player and the camera, its end state on
// later visits and when the event is cut short, and the glows that ride it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "../a404/stage4b_fixture.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_staged.h"
#include "game/camera/camera.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/stage_model.h"

namespace {

// Covers areas 0xD02 to 0xD04, most of it about the lift in 0xD03. Riders and group matrices are
// given first, then enter() and load() run the set-up, and the lift's controller is called once
// per hand-set event_frame. Each call moves the stage group, the riders and the player by one
// shared step, and the camera too up to frame 150. Flag 552, set before enter(), makes it a later
// visit with everything already up. Screen modules and effects are global, so TearDown clears
// them.
class StageDLift : public areatest::FlagsClearedArea {
 protected:
  StageDLift() : FlagsClearedArea({542, 544, 546, 552, 555, 788, 3072, 3073, 3074, 3075, 3076}) {}
  void TearDown() override {
    progress().event_frame = 0;
    progress().script_status = 0;
    screfc_reset();
    effect_end_category(0xffffffff);
    FlagsClearedArea::TearDown();
  }
  // To be called before enter(), since loading the area makes the objects. Without 0x9b the area
  // has no third rider, and whatever depends on it must cope.
  void riders(bool third = true) {
    stage_object_set(6, 0x99);
    stage_object_set(6, 0x9a);
    if (third) stage_object_set(6, 0x9b);
  }
  // Two group matrices in each stage model, given as the area file's models would carry them.
  void stage_groups() {
    stage_models();
    while_loading([] {
      for (uint32_t slot = 0; slot < 2; ++slot)
        if (StageModel* m = scr_slot_model(slot)) {
          m->group_count = 2;
          m->group_matrices = emu::to_addr(emu::console_static<Mat4>(2));
        }
    });
  }
  static uint32_t shakes() {
    uint32_t n = 0;
    // Matching on the amplitudes as well as on active counts just the lift's own shake, a vertical
    // one of 0x400.
    for (const ScreenShakeSlot& s : g_ScreenFilter.slots)
      n += s.active && s.y_amplitude == 0x400 && s.x_amplitude == 0 ? 1 : 0;
    return n;
  }
  static Vec4 group1(uint32_t slot) {
    const Mat4* m = scr_group_params(scr_slot_model(slot), 1);
    // A missing group gives zeros, which cannot pass for the raised lift at -745, 1000.
    return m ? m->row[3] : Vec4{};
  }
  template <typename T>
  static T param(const EffectInstance* e, uint32_t at) {
    // The parameters are plain bytes, so the value is copied out; reading through a cast pointer
    // could break alignment and aliasing rules.
    T v;
    std::memcpy(&v, e->parameters + at, sizeof v);
    return v;
  }
};

// The whole way divided by 600 calls: -745 / 600 in x and 1000 / 600 in y.
constexpr float kStepX = -1.2416667f, kStepY = 1.6666666f;
struct RiderTop {
  uint8_t kind;
  float x, y;
};
// Where the riders rest once the lift is up. The lift tests index this table by rider, so its
// order must match the other per-rider arrays.
constexpr RiderTop kTops[] = {{0x99, 9240, 3293.5f}, {0x9a, 9022.5f, 3667.5f}, {0x9b, 8755, 3582}};

TEST_F(StageDLift, D02PlacesItsGlowsAndAsksForTheLift) {
  effect_data(5, 0);
  for (auto [cls, kind] : {std::pair<uint8_t, uint8_t>{5, 0x56},
                           {6, 0x98},
                           {6, 0x99},
                           {5, 0x14},
                           {5, 0x15},
                           {6, 0x9b},
                           {5, 0x6b}})
    stage_object_set(cls, kind);
  enter(0xd02);
  load();
  ASSERT_EQ(objects().size(), 7u);
  EXPECT_EQ(object_keys()[4], (std::array<uint16_t, 6>{1804, 3077, 364, 1, 0, 39}));
  ASSERT_EQ(effect_count(kAscrD02GlowId), 2u);
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id != kAscrD02GlowId) continue;
    EXPECT_EQ(e->category, 1u);
    EXPECT_EQ(e->position.y, 1280.0f);
    EXPECT_EQ(param<int32_t>(e, 4), 8);
    EXPECT_EQ(param<int32_t>(e, 12), 30);
  }
  EXPECT_EQ(progress().mask_b & 0x1, 0x1) << "the lift's event is still to come";
  ASSERT_EQ(triggers().size(), 8u);
  EXPECT_EQ(triggers()[3].type, 18);
  EXPECT_EQ(triggers()[3].second, 3076) << "the answer's flag";
  struct Case {
    bool lift, exit;
    int32_t t0;
  } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 0}};
  // The event needs the answer's flag 3076 and is barred by 3074, even with the answer given.
  for (const Case& c : cases) {
    flag(3076, c.lift);
    flag(3074, c.exit);
    EXPECT_EQ(ascr_d02_accept_t0(), c.t0) << c.lift << c.exit;
  }
}

TEST_F(StageDLift, D03LiftRisesWithItsRidersAndTheCameraFollowsOnlyAtFirst) {
  for (bool third : {false, true}) {
    SCOPED_TRACE(third);
    stage_groups();
    riders(third);
    enter(0xd03);
    load();
    // Clears the shake slots after loading, so that the counts below start from zero in both
    // passes.
    screfc_reset();
    Camera* camera = cam_game_camera();
    ASSERT_NE(camera, nullptr);
    Vec4 start[3] = {};
    for (uint32_t i = 0; i < 3; ++i)
      if (GameObject* o = obj_find_numbered(6, kTops[i].kind, 0, 0)) start[i] = o->position;
    EXPECT_EQ(obj_find_numbered(6, 0x9b, 0, 0) != nullptr, third);
    const Vec4 player0 = player_position();
    ControllerState s{1, 0, 0};
    progress().script_status = 1;
    for (uint16_t f = 1; f <= 700; ++f) {
      progress().event_frame = f;
      // Positions are taken afresh before each call, so what is compared is the single step, free
      // of the rounding piled up before it.
      const Vec4 before = player_position();
      Vec4 rider_before[3] = {};
      for (uint32_t i = 0; i < 3; ++i)
        if (GameObject* o = obj_find_numbered(6, kTops[i].kind, 0, 0))
          rider_before[i] = o->position;
      TD03A_ELEVATOR_CONTROL(&s);
      // Every call up to 600 makes one step, shared by the player and the riders.
      const float sx = f <= 600 ? kStepX : 0, sy = f <= 600 ? kStepY : 0;
      EXPECT_NEAR(player_position().x - before.x, sx, 2e-3f) << f;
      EXPECT_NEAR(player_position().y - before.y, sy, 2e-3f) << f;
      for (uint32_t i = 0; i < 3; ++i)
        if (GameObject* o = obj_find_numbered(6, kTops[i].kind, 0, 0)) {
          // Floats near 10000 lie about 0.001 apart, so one step may be off by about half that.
          // Over 600 steps this can reach 0.3, hence the 0.5 allowed at the top.
          EXPECT_NEAR(o->position.x - rider_before[i].x, sx, 2e-3f) << f;
          EXPECT_NEAR(o->position.y - rider_before[i].y, sy, 2e-3f) << f;
        }
      if (f == 1) {
        EXPECT_NEAR(camera->eye.x, 10060.38f + kStepX, 1e-3f) << "cut A, then a step";
      }
      if (f == 150) {
        // Rounding at these magnitudes adds up to a few hundredths over 150 steps.
        EXPECT_NEAR(camera->eye.x, 10060.38f + 150 * kStepX, 0.1f);
        EXPECT_NEAR(camera->eye.y, 2557.81f + 150 * kStepY, 0.1f);
      }
      if (f == 151) {
        EXPECT_EQ(camera->eye.x, 10294.43f) << "cut B";
      }
      // The eye still has cut B's exact x after 449 more steps of the lift, so the camera stands
      // still while the lift goes on.
      if (f == 600) {
        EXPECT_EQ(camera->eye.x, 10294.43f) << "no longer followed";
        const Vec4 t = ascr_d03_lift_matrix().row[3];
        EXPECT_NEAR(t.x, -745.0f, 0.01f);
        EXPECT_NEAR(t.y, 1000.0f, 0.01f);
        for (uint32_t slot = 0; slot < 2; ++slot) {
          // Compared exactly: both models get the lift's own translation, not one summed up
          // separately.
          EXPECT_EQ(group1(slot).x, t.x);
          EXPECT_EQ(group1(slot).y, t.y);
        }
        for (uint32_t i = 0; i < 3; ++i)
          if (GameObject* o = obj_find_numbered(6, kTops[i].kind, 0, 0)) {
            EXPECT_NEAR(o->position.x, kTops[i].x, 0.5f) << "the lift's top";
            EXPECT_NEAR(o->position.y, kTops[i].y, 0.5f);
            // The lift moves in x and y alone, so z has to come through the 600 steps unchanged.
            EXPECT_EQ(o->position.z, start[i].z);
          }
        EXPECT_NEAR(player_position().x - player0.x, -745.0f, 0.5f);
      }
      if (f == 600) {
        EXPECT_EQ(shakes(), 0u);
      }
      if (f == 601) {
        EXPECT_EQ(shakes(), 1u);
        EXPECT_NEAR(ascr_d03_lift_matrix().row[3].x, -745.0f, 0.01f) << "no move after 600";
      }
      if (f == 660) {
        EXPECT_EQ(camera->eye.x, 10294.43f);
      }
      if (f == 661) {
        EXPECT_EQ(camera->eye.x, 9262.43f) << "cut C";
      }
    }
    // By now 100 calls have passed without movement, and there is still one matching shake.
    EXPECT_EQ(s.step, 4);
    EXPECT_EQ(shakes(), 1u) << "requested once";
  }
}

TEST_F(StageDLift, D03CutShortLeavesTheLiftUpInThatCall) {
  stage_groups();
  riders();
  enter(0xd03);
  load();
  ControllerState s{1, 0, 0};
  progress().event_frame = 1;
  TD03A_ELEVATOR_CONTROL(&s);
  // The lift has made one step when the flag comes. The next call must jump to the end, so the
  // positions are compared exactly: they are assigned, not reached by adding steps.
  flag(3072);
  progress().event_frame = 2;
  TD03A_ELEVATOR_CONTROL(&s);
  EXPECT_EQ(s.active, 0);
  EXPECT_TRUE(game_flag_test(788));
  EXPECT_TRUE(game_flag_test(552));
  EXPECT_EQ(group1(1).x, -745.0f);
  EXPECT_EQ(group1(1).y, 1000.0f);
  for (const RiderTop& r : kTops) {
    GameObject* o = obj_find_numbered(6, r.kind, 0, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->position.x, r.x);
    EXPECT_EQ(o->position.y, r.y);
  }
}

TEST_F(StageDLift, D03LaterVisitFindsEverythingUpAndItsGlowsPlaced) {
  effect_data(2, 0);
  stage_groups();
  riders();
  // Has to be set before enter(), because the set-up reads it to decide whether the lift and its
  // riders start at the top.
  flag(552);
  enter(0xd03, 1);
  load();
  for (uint32_t slot = 0; slot < 2; ++slot) {
    EXPECT_EQ(group1(slot).x, -745.0f);
    EXPECT_EQ(group1(slot).y, 1000.0f);
  }
  // Depths of the three riders in the order of kTops, which holds x and y only.
  const float rest_z[] = {4381.2f, 4970, 5007.5f};
  for (uint32_t i = 0; i < 3; ++i) {
    GameObject* o = obj_find_numbered(6, kTops[i].kind, 0, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->position.x, kTops[i].x);
    EXPECT_EQ(o->position.y, kTops[i].y);
    EXPECT_EQ(o->position.z, rest_z[i]);
  }
  EXPECT_TRUE(game_flag_test(788));
  // Placed family-3 glows where they were described, none bound to a rider.
  uint32_t glows = 0;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->category != 1) continue;
    glows += (e->id >> 16 & 0xff) == 3 ? 1 : 0;
    // Family 31 is the one that rides an owner. With the lift at rest the glows are placed as
    // family 3 instead and have no owner to follow.
    EXPECT_NE(e->id >> 16 & 0xff, 31u);
    EXPECT_EQ(e->owner.get(), nullptr);
  }
  EXPECT_GE(glows, 6u) << "the emitters and sprites at least";
  EXPECT_EQ(g_EffectManager.placed_effects, 1);
  // Up, with no enemy left: flag 555 is set by the next frame.
  EXPECT_FALSE(game_flag_test(555));
  // Setting 555 belongs to the area's work in each frame, not to its set-up, so it is still clear
  // right after load().
  frame();
  EXPECT_TRUE(game_flag_test(555));
}

TEST_F(StageDLift, D03GlowsRideTheThirdRiderOrAreNotMade) {
  effect_data(2, 0);
  for (bool third : {false, true}) {
    SCOPED_TRACE(third);
    riders(third);
    enter(0xd03);
    load();
    // As made, before any pass moves them onto the rider.
    effect_end_category(0xffffffff);
    // Put back to 0 along with ending the effects, so that the 1 expected below can come only from
    // the direct call that follows.
    g_EffectManager.placed_effects = 0;
    ascr_d03_setup_effects();
    GameObject* owner = obj_find_numbered(6, 0x9b, 0, 0);
    uint32_t made = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
      if ((e->id >> 16 & 0xff) != 31 || (e->flags & kEffectKillAfter)) continue;
      ++made;
      EXPECT_EQ(e->category, 1u);
      // Without the third rider the owner is null, but then no glow may get this far, as the count
      // of 0 below demands.
      EXPECT_EQ(e->owner.get(), owner);
      const uint8_t kind = uint8_t(e->id >> 24);
      EXPECT_TRUE(kind >= 32 && kind <= 34);
      // The same switch lies at byte 21 for kind 33 and at byte 5 for kinds 32 and 34.
      EXPECT_EQ(e->parameters[kind == 33 ? 21 : 5], 1);
      // The offset from the third rider's rest point to where the glow was described.
      struct Off {
        float x, y, z;
      } const off[] = {{NAN, 68, NAN}, {NAN, 8, 52.6f}, {NAN, 18, -57.4f}};
      // Kind 33 takes row 1, so y is 8 and z 52.6. NAN marks an axis that the row leaves
      // unchecked, and velocity holds the offset from the owner here, not a speed.
      const Off& o = off[kind - 32];
      EXPECT_NEAR(e->velocity.y, o.y, 1e-3f);
      if (!std::isnan(o.z)) {
        EXPECT_NEAR(e->velocity.z, o.z, 1e-3f);
      }
      if (kind == 32) {
        EXPECT_NEAR(e->velocity.x, 5.0f, 1e-3f);
      }
      EXPECT_EQ(e->velocity.w, 0.0f);
    }
    EXPECT_EQ(made, third ? 10u : 0u);
    EXPECT_EQ(g_EffectManager.placed_effects, 1) << "marked either way";
    EXPECT_FALSE(game_flag_test(555)) << "not up";
    effect_end_category(0xffffffff);
  }
}

TEST_F(StageDLift, D03EntryPicksTheAmbientLoopAndTheFirstModelsGroup0) {
  for (uint8_t door = 0; door < 4; ++door) {
    SCOPED_TRACE(int(door));
    stage_models();
    enter(0xd03, door);
    load();
    bool started = false;
    for (const areatest::SoundRow& r : sounds)
      started |= r.frame == 0 && r.id == 0x1006080f && r.param == 0xd030 && r.flags & 0x20;
    // The doors fall into two pairs: 1 and 2 start the loop and hide the group, 0 and 3 show the
    // group and start no loop.
    EXPECT_EQ(started, door == 1 || door == 2);
    EXPECT_EQ(stage_group_shown(0, 0), door == 0 || door == 3);
    // Rows stay in the list across areas, so without this the loop from door 2 would still be
    // found for door 3.
    sounds.clear();
  }
}

TEST_F(StageDLift, D03AcceptanceAndTheFlagsItSets) {
  EXPECT_EQ(ascr_d03_accept_message4(), 1);
  EXPECT_EQ(ascr_d03_accept_question0(), 0);
  // Flag 555 turns the message off and the question on at once, so the two cannot both be
  // accepted.
  flag(555);
  EXPECT_EQ(ascr_d03_accept_message4(), 0);
  EXPECT_EQ(ascr_d03_accept_question0(), 1);
  flag(3072);
  EXPECT_EQ(ascr_d03_accept_t0(), 0) << "the lift was cut short";
  flag(3072, false);
  // The accepted call sets 542, and the next one refuses because of it. The second event works
  // alike: it waits for 546 and sets 544.
  EXPECT_EQ(ascr_d03_accept_t0(), 1);
  EXPECT_TRUE(game_flag_test(542));
  EXPECT_EQ(ascr_d03_accept_t0(), 0) << "once";
  EXPECT_EQ(ascr_d03_accept_t1(), 0);
  flag(546);
  EXPECT_EQ(ascr_d03_accept_t1(), 1);
  EXPECT_TRUE(game_flag_test(544));
  EXPECT_EQ(ascr_d03_accept_question1(), 1);
  EXPECT_EQ(ascr_d03_accept_exit_door1(), 0);
  // With 544 set, 3074 decides between asking the question and letting the player through door 1.
  flag(3074);
  EXPECT_EQ(ascr_d03_accept_question1(), 0);
  EXPECT_EQ(ascr_d03_accept_exit_door1(), 1);
}

TEST_F(StageDLift, D04KeepsItsLoopAndOpensTheWayDownByItsQuestion) {
  stage_object_set(5, 0x5f);
  enter(0xd04);
  load();
  frame(2);
  uint32_t started = 0, kept = 0;
  for (const areatest::SoundRow& r : sounds) {
    if (r.id != 0x1006080f || r.param != 0xd040) continue;
    // The manager marks an unplaced request with bit 0 of its own.
    started += r.frame == 0 && (r.flags & ~1u) == 0x20 ? 1 : 0;
    // The two frames run after loading must each renew the loop once, which gives the 2 expected.
    kept += r.frame > 0 && (r.flags & ~1u) == 4 ? 1 : 0;
  }
  EXPECT_EQ(started, 1u);
  EXPECT_EQ(kept, 2u);
  ASSERT_EQ(triggers().size(), 6u);
  EXPECT_EQ(triggers()[0].type, 18);
  EXPECT_EQ(triggers()[0].second, 3072);
  // The third trigger carries the area it leads to in first and the door in second.
  EXPECT_EQ(triggers()[2].first, 0xd03);
  EXPECT_EQ(triggers()[2].second, 2);
  EXPECT_EQ(objects().size(), 2u);
}

}  // namespace
