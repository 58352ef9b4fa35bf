/*
 * Tests the last stage's machine as a set of objects that watch one another. The core loses hit
 * points; the damage shell compares them with the maximum, and the core's destruction sets flag
 * 776, on which the shell breaks up and the dynamos run down. The tests step each object by hand,
 * so the core must be made or changed before the objects that react to it are stepped. Effects
 * such as the dynamos' arcs move only in effect_update_all. The cut-scene debris follows the event
 * frame instead, and the spinning piece draws its motion from the shared random generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/rand.h"
#include "class/c_model.h"
#include "final_stage_world.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "kind_test_helpers.h"
#include "scenery_cases.h"
#include "sdk/vu0_math.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::has;
using sotest::has_sound;
using sotest::six;
using sotest::test_model;
using sotest::typed;

class FinalMachine : public sotest::FinalStageWorld {
 protected:
  // The cast is unchecked, so only objects that really are an ActorObject, such as the core, may
  // be passed.
  static int32_t hp(const GameObject* o) { return static_cast<const ActorObject*>(o)->hp; }
  static void set_hp(GameObject* o, int32_t v) { static_cast<ActorObject*>(o)->hp = v; }
  // Writes a hit into the object as if a collision had just landed; the next step reads it. The
  // count is set to 1 and does not add up over calls.
  static void hit(GameObject* o, int32_t damage, uint8_t stun) {
    o->hits_taken = 1;
    o->last_hit.damage = damage;
    o->last_hit.hit_stun = stun;
  }
  // Needs an object that already has its first hit volume, since the pointer is followed without a
  // test.
  static bool volume_on(const GameObject* o) { return o->hit_volumes[0].get()->active != 0; }
  // Keeps the order of the active list. Tests rely on it when they take arcs[0] as arc 0 or fx[3]
  // as the first effect of joint 1.
  static std::vector<EffectInstance*> effects_of(const GameObject* o) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->owner.get() == o) out.push_back(e);
    return out;
  }
  // Looks only at the first stop_count entries, so setting that count to 0 makes earlier stops
  // invisible to it.
  static bool stopped(uint32_t id) {
    const SoundManager& m = sound_manager();
    for (uint32_t i = 0; i < m.stop_count; ++i)
      if (m.stops[i].id == id) return true;
    return false;
  }
  // The single step runs the init that fills in the hit points. A failed placement is handed back
  // as null for the test to assert on.
  GameObject* core() const {
    GameObject* o = place(six(0xa0), test_model(1, 2));
    if (o != nullptr) step(o, 1);
    return o;
  }
};

// ---- The core ----

TEST_F(FinalMachine, CoreHitPointsFollowTheDifficulty) {
  const int32_t expected[4] = {3600, 3600, 4800, 4800};
  for (uint8_t d = 0; d < 4; ++d) {
    // Set before core() because the hit points are taken from the difficulty at init.
    game_record().difficulty = d;
    GameObject* o = core();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(hp(o), expected[d]) << int(d);
    EXPECT_EQ(static_cast<const ActorObject*>(o)->hp_max, expected[d]) << int(d);
    EXPECT_EQ(o->target_class, 4);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// A hit every frame lands once per stun period: the hit-stop holds the next ones off.
TEST_F(FinalMachine, CoreTakesAHitOncePerStunPeriod) {
  game_record().difficulty = 2;
  GameObject* o = core();
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(hp(o), 4800);
  std::vector<int> landed;
  for (int i = 0; i < 30; ++i) {
    // The hit is renewed every frame with a stun of 5, so whatever does not land was held off and
    // not merely absent.
    hit(o, 100, 5);
    const FrameRecord f = step(o, 1)[0];
    if (has_sound(f, 0x200a006)) landed.push_back(i);
  }
  // A landed hit blocks the next five frames, which makes the period stun + 1 = 6. Thirty frames
  // hold five hits, so 500 points are lost.
  EXPECT_EQ(landed, (std::vector<int>{0, 6, 12, 18, 24}));
  EXPECT_EQ(hp(o), 4800 - 5 * 100);
  EXPECT_FALSE(game_flag_test(776));
}

TEST_F(FinalMachine, CoreDestroyedStopsDynamoZerosSoundAndBothDynamosComeToRest) {
  GameObject* o = core();
  GameObject* d0 = place(six(0x9f, 0), test_model(1, 1));
  GameObject* d1 = place(six(0x9f, 1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  ASSERT_NE(d0, nullptr);
  ASSERT_NE(d1, nullptr);
  step(d0, 1);
  step(d1, 1);
  EXPECT_EQ(d0->angles.x, 2048);
  EXPECT_TRUE(has_sound(step(d0, 1)[0], 0x9f06));
  EXPECT_FALSE(has_sound(step(d1, 1)[0], 0x9f06));
  // Spin-up by 2 a frame to 64.
  std::vector<FrameRecord> f = step(d1, 40);
  EXPECT_EQ(f[0].angles.z, 2);
  EXPECT_EQ(f[1].angles.z, 2 + 4);
  EXPECT_EQ(f[39].angles.z - f[38].angles.z, 64);
  // Number 0 gets the same 40 frames, so both dynamos are at full speed when the core falls.
  step(d0, 40);

  // 50 points against 60 damage: this one hit takes the core below zero.
  set_hp(o, 50);
  hit(o, 60, 3);
  f = step(o, 1);
  EXPECT_TRUE(has(f[0].flags_set, 776));
  EXPECT_TRUE(has_sound(f[0], 0x200a006));
  EXPECT_FALSE(volume_on(o));
  // Empties the list of stop requests, so a stop found below can only come from the two dynamo
  // steps that follow.
  sound_manager().stop_count = 0;
  step(d0, 1);
  step(d1, 1);
  EXPECT_TRUE(stopped(0x9f06));
  EXPECT_EQ(d0->state, 2);
  EXPECT_EQ(d1->state, 2);
  // The rate falls by one a frame from 64: at rest after 65 frames.
  f = step(d1, 64);
  EXPECT_EQ(f[63].state, 2);
  EXPECT_FALSE(d1->model.get()->flags & 0x10);
  f = step(d1, 1);
  EXPECT_EQ(f[0].state, 3);
  EXPECT_TRUE(d1->model.get()->flags & 0x10);
  step(d0, 65);
  EXPECT_EQ(d0->state, 3);
  EXPECT_TRUE(d0->model.get()->flags & 0x10);
  // A destroyed core takes no more hits.
  hit(o, 60, 3);
  EXPECT_TRUE(step(o, 1)[0].sounds.empty());
}

TEST_F(FinalMachine, CoreOpensHoldsClosesAndRests) {
  GameObject* o = core();
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_FALSE(volume_on(o));
  // The state is set by hand to start the opening without waiting for the core's own trigger.
  o->state = 1;
  // 64 frames of opening, f[0] to f[63], and the change of state on the 65th. The closing below
  // has the same length, and the hold and the rest take 120 frames plus one.
  std::vector<FrameRecord> f = step(o, 65);
  EXPECT_TRUE(volume_on(o));
  EXPECT_EQ(f[63].state, 1);
  EXPECT_EQ(f[64].state, 2);
  // 3072 is 4096 - 1024, so the two leaves each turn a quarter, in opposite directions.
  EXPECT_EQ(yaw(o, 0), 3072);
  EXPECT_EQ(yaw(o, 1), 1024);
  f = step(o, 121);
  EXPECT_EQ(f[119].state, 2);
  EXPECT_EQ(f[120].state, 3);
  EXPECT_TRUE(has_sound(f[120], 0x100a006));
  f = step(o, 65);
  EXPECT_EQ(f[63].state, 3);
  EXPECT_EQ(f[64].state, 4);
  EXPECT_EQ(yaw(o, 0), 0);
  EXPECT_EQ(yaw(o, 1), 0);
  f = step(o, 121);
  EXPECT_FALSE(volume_on(o));
  EXPECT_EQ(f[119].state, 4);
  EXPECT_EQ(f[120].state, 0);
}

TEST_F(FinalMachine, CoreDestroyedBeforeStandsOpen) {
  // Set before the core exists, so init itself must pick the open, dead state and leave the hit
  // volume off.
  game_flag_set(776);
  GameObject* o = core();
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_EQ(o->state, 5);
  EXPECT_EQ(yaw(o, 0), 3072);
  EXPECT_EQ(yaw(o, 1), 1024);
  EXPECT_FALSE(volume_on(o));
}

// ---- The damage shell: parts 0 base, 1 whole, 10 cracked, 11 badly cracked, 2-8 wreck ----

TEST_F(FinalMachine, ShellCracksAtTwoThirdsThenOneThirdOfTheCoresHitPoints) {
  GameObject* c = core();  // 3600
  GameObject* o = place(six(0xad), test_model(12, 8));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_EQ(shown_parts(o), (std::vector<uint32_t>{0, 1}));
  // 2400 is exactly two thirds of 3600 and must not crack the shell; the first crack needs less
  // than that. One third is 1200, so 1199 gives the second.
  set_hp(c, 2400);
  step(o, 1);
  EXPECT_EQ(shown_parts(o), (std::vector<uint32_t>{0, 1}));
  set_hp(c, 2399);
  step(o, 1);
  EXPECT_EQ(shown_parts(o), (std::vector<uint32_t>{0, 10}));
  set_hp(c, 1199);
  step(o, 1);
  EXPECT_EQ(shown_parts(o), (std::vector<uint32_t>{0, 11}));
  // Hit points back up never undo a crack.
  set_hp(c, 3600);
  step(o, 1);
  EXPECT_EQ(shown_parts(o), (std::vector<uint32_t>{0, 11}));
}

TEST_F(FinalMachine, ShellTakesItsLooksInOrderEvenWhenTheCoreFallsAtOnce) {
  GameObject* c = core();
  GameObject* o = place(six(0xad), test_model(12, 8));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // 10 is below both limits at once, yet each step may advance only one look: part 10 first, and
  // the second crack a frame later.
  set_hp(c, 10);
  step(o, 1);
  EXPECT_EQ(o->sub_state, 1);
  EXPECT_EQ(shown_parts(o), (std::vector<uint32_t>{0, 10}));
  step(o, 1);
  EXPECT_EQ(o->sub_state, 2);
}

TEST_F(FinalMachine, ShellWithoutACoreKeepsItsLookUntilTheCoreFlag) {
  GameObject* o = place(six(0xad), test_model(12, 8));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 20);
  EXPECT_EQ(f[19].state, 0);
  EXPECT_EQ(f[19].sub_state, 0);
  EXPECT_EQ(shown_parts(o), (std::vector<uint32_t>{0, 1}));
  game_flag_set(776);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  // The whole shell, part 1, gives way to the wreck parts 2 to 8 while the base stays.
  EXPECT_EQ(shown_parts(o), (std::vector<uint32_t>{0, 2, 3, 4, 5, 6, 7, 8}));
  const float y0 = model_joint(o->model.get(), 1)->local.row[3].y;
  f = step(o, 121);
  EXPECT_EQ(f[119].state, 1);
  EXPECT_EQ(f[120].state, 2);
  // Thrown up at 5 to 8 and pulled down by 0.8 a frame: well below after 121 frames.
  EXPECT_LT(model_joint(o->model.get(), 1)->local.row[3].y, y0 - 1000.0f);
  EXPECT_EQ(model_joint(o->model.get(), 0)->local.row[3].y, 0.0f) << "the base stays";
}

// ---- The dynamos' arcs ----

TEST_F(FinalMachine, DynamoZeroThrowsSixteenArcsThatEndWithIt) {
  effects_for({0x052c});
  GameObject* d0 = place(six(0x9f, 0), test_model(1, 1));
  GameObject* d1 = place(six(0x9f, 1), test_model(1, 1));
  ASSERT_NE(d0, nullptr);
  step(d0, 1);
  step(d1, 1);
  const std::vector<EffectInstance*> arcs = effects_of(d0);
  ASSERT_EQ(arcs.size(), 16u);
  for (const EffectInstance* e : arcs) {
    EXPECT_EQ(e->id, 0xff052cu);
    EXPECT_EQ(e->category, 0x100000u);
  }
  EXPECT_TRUE(effects_of(d1).empty());
  // Shown every other run: a trail from the arc's point on the dynamo (its model's frame) to 160
  // below, newest point first.
  Mat4& root = d0->model.get()->root;
  // The root is written by hand, upright and at a known place, so the trail's points can be worked
  // out exactly.
  root = Mat4{};
  root.row[0].x = root.row[1].y = root.row[2].z = 1.0f;
  root.row[3] = Vec4{100.0f, 200.0f, 300.0f, 1.0f};
  effect_update_all(0);
  const EffectInstance* first = arcs[0];
  ASSERT_NE(first->buffer, 0u);
  EXPECT_EQ(first->draw_kind, 19);
  EXPECT_TRUE(first->flags & kEffectVisible);
  const TrailBuffer* trail = emu::to_ptr<TrailBuffer>(first->buffer);
  const Vec4* points = trail->points.get();
  // Arc 0 starts 30 below the root and 35 along z: 200 - 30 = 170 and 300 + 35 = 335. The other
  // end of the trail is 160 lower, at 10.
  EXPECT_FLOAT_EQ(points[trail->n].y, 170.0f);
  EXPECT_FLOAT_EQ(points[0].y, 10.0f);
  EXPECT_FLOAT_EQ(points[trail->n].z, 335.0f) << "arc 0 stands at angle 0";
  EXPECT_FLOAT_EQ(points[0].x, 100.0f);
  effect_update_all(0);
  EXPECT_FALSE(first->flags & kEffectVisible);
  // Turned over, the arc's point stands above the dynamo's centre: hidden.
  root.row[1].y = -1.0f;
  // This would be a run that shows the arc, so it is hidden because of the flip: its point now
  // stands at 200 + 30 = 230, above the centre at 200.
  effect_update_all(0);
  EXPECT_FALSE(first->flags & kEffectVisible);
  // Arcs that are out of sight must stay alive; only hiding or losing the dynamo ends them.
  for (int i = 0; i < 4; ++i) effect_update_all(0);
  EXPECT_EQ(effects_of(d0).size(), 16u);
  d0->flags |= kObjHidden;
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_TRUE(effects_of(d0).empty());
}

TEST_F(FinalMachine, DynamoAfterTheCoreIsDestroyedStandsAtRestWithoutArcs) {
  effects_for({0x052c});
  // Set before placement: the dynamo goes straight to its rest state, with no sound, no spin-up
  // and no arcs to clear away.
  game_flag_set(776);
  GameObject* d0 = place(six(0x9f, 0), test_model(1, 1));
  ASSERT_NE(d0, nullptr);
  std::vector<FrameRecord> f = step(d0, 2);
  EXPECT_EQ(f[1].state, 3);
  EXPECT_TRUE(f[1].sounds.empty());
  EXPECT_TRUE(d0->model.get()->flags & 0x10);
  EXPECT_TRUE(effects_of(d0).empty());
}

// ---- The cut-scene debris ----

TEST_F(FinalMachine, DebrisShowsDriftsAndFallsToTheFloorByTheControllerFrame) {
  effects_for({0x0002});
  sotest::KindCase c = six(0xaf);
  c.flags = kObjEventHeld;
  GameObject* o = place(c, typed(test_model(4, 4)));
  ASSERT_NE(o, nullptr);
  // A frame before the first placing, so the joints are already detached but no part shows yet.
  progress().event_frame = 5000;
  step(o, 3);
  const Model* m = o->model.get();
  for (uint32_t j = 0; j < 4; ++j) {
    EXPECT_EQ(sotest::joint_mode(m, j), 8) << j;
    EXPECT_EQ(model_joint(m, j)->parent_matrix, 0u) << j;
  }
  EXPECT_TRUE(shown_parts(o).empty());
  progress().event_frame = 5455;
  step(o, 1);
  EXPECT_EQ(shown_parts(o).size(), 4u);
  // A sprite, an emitter and a spray on each of joints 0 and 1, following its joint.
  const std::vector<EffectInstance*> fx = effects_of(o);
  // Three effects for each of two joints, made joint by joint: fx[0] to fx[2] belong to joint 0
  // and fx[3] to fx[5] to joint 1.
  ASSERT_EQ(fx.size(), 6u);
  effect_update_all(0);
  EXPECT_FLOAT_EQ(fx[3]->position.z, model_world_matrix(m, 1)->row[3].z);
  EXPECT_FLOAT_EQ(fx[0]->position.z, model_world_matrix(m, 0)->row[3].z);
  // A copy, because the next step moves the joint it is compared with.
  const Vec4 placed = model_joint(m, 0)->local.row[3];
  step(o, 1);
  EXPECT_NE(model_joint(m, 0)->local.row[3].y, placed.y) << "drifts before the second placing";
  progress().event_frame = 5525;
  step(o, 1);
  EXPECT_FLOAT_EQ(model_joint(m, 0)->local.row[3].y, 2300.0f) << "the second placing";
  progress().event_frame = 5678;
  step(o, 1);
  EXPECT_FLOAT_EQ(model_joint(m, 0)->local.row[3].y, 2400.0f) << "the throw row's place";
  float last = model_joint(m, 2)->local.row[3].y;
  float fastest = 0.0f;
  // Records the largest drop between two frames. It must settle at the limit of 15, and 400 frames
  // are ample for the 901 units from 2400 down to the floor at 1499.
  for (int i = 0; i < 400; ++i) {
    step(o, 1);
    const float y = model_joint(m, 2)->local.row[3].y;
    fastest = std::max(fastest, last - y);
    last = y;
  }
  EXPECT_NEAR(fastest, 15.0f, 1e-3f);
  for (uint32_t j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(model_joint(m, j)->local.row[3].y, 1499.0f);
  // Landing does not end the effects; hiding the object does.
  EXPECT_EQ(effects_of(o).size(), 6u);
  o->flags |= kObjHidden;
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_TRUE(effects_of(o).empty());
}

TEST_F(FinalMachine, DebrisOfANumberWithoutThrowRowStaysWhereItIs) {
  sotest::KindCase c = six(0xaf, 5);
  c.flags = kObjEventHeld;
  GameObject* o = place(c, typed(test_model(4, 4)));
  ASSERT_NE(o, nullptr);
  // The event frame goes straight to the throw. Number 5 has no throw row, so its parts show but
  // joint 0 keeps its height of 0.
  progress().event_frame = 5678;
  step(o, 3);
  EXPECT_EQ(shown_parts(o).size(), 4u);
  EXPECT_EQ(model_joint(o->model.get(), 0)->local.row[3].y, 0.0f);
}

// ---- The spinning stage piece ----

class SpinningPiece : public FinalMachine {
 protected:
  // Seeds the shared generator so that the piece's first draw picks spin row `row`.
  static void seed_for_row(uint32_t row) {
    // Tries seeds in turn until the first draw has the wanted low four bits, then seeds again,
    // because the trial used that draw up. row must be 0 to 15, or the search never ends.
    for (uint32_t s = 1;; ++s) {
      mt_seed(s);
      if ((rand_int32() & 15) == row) {
        mt_seed(s);
        return;
      }
    }
  }
};

// Row 13 steps every rate by 4 to 12; every third frame takes one off again, and while a rate is
// beyond 9 every 60th such frame raises the sub-state that plays the hall's turning sound.
TEST_F(SpinningPiece, TurnsByItsRowAndPulsesTheTurningSoundWhileFast) {
  g_AreaState.area = 0xd01;
  GameObject* o = place(six(0x9e), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_TRUE(has_sound(f[0], 0x2009e06)) << "the hall's start sound";
  // Seeded after the init step and right before the step that picks the row, so no other draw
  // comes in between.
  seed_for_row(13);
  f = step(o, 212);
  EXPECT_EQ(f[0].state, 1);
  // f[0] only picks the row. The rate then goes 4, 8, 12, giving 24 at f[3], and stays at 12 for
  // three more frames, giving 60 at f[6].
  EXPECT_EQ(f[3].angles.x, 4 + 8 + 12);
  EXPECT_EQ(f[6].angles.x, 4 + 8 + 12 * 4);
  EXPECT_EQ(f[6].angles.y, f[6].angles.x);
  std::vector<size_t> pulses, sounds;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i].sub_state == 1) pulses.push_back(i);
    if (has_sound(f[i], 0x9e06)) sounds.push_back(i);
  }
  // Every 60th third frame is every 180th frame. The next pulse would come at 360, beyond these
  // 212 records.
  EXPECT_EQ(pulses, std::vector<size_t>{180});
  EXPECT_EQ(sounds, pulses);
  EXPECT_EQ(f[210].state, 1);
  EXPECT_EQ(f[211].state, 0) << "a new row once the duration is passed";
}

TEST_F(SpinningPiece, ShowsTheHallsPostEffectOnlyWhileInView) {
  g_AreaState.area = 0xd07;
  screfc_reset();
  ScreenEffectModule* other = screfc_add_module(15, 1);
  ScreenEffectModule* view = screfc_add_module(15, 1);
  ASSERT_NE(view, nullptr);
  other->priority = 0;
  view->priority = 1;
  // Both modules have the same id and differ in priority. Both are switched on by hand, so a 0
  // read later was written by the piece, and the other module must keep its 1.
  view->enable = other->enable = 1;
  // The clip planes are global, so they are saved here and put back at the end.
  const Mat4 planes = Vu0ClipPlaneMatrix;
  Vu0ClipPlaneMatrix = Mat4{};
  Vu0ClipPlaneMatrix.row[0].x = 1.0f;  // one plane: x beyond 0
  sotest::KindCase c = six(0x9e);
  c.position = Vec4{1500.0f, 0.0f, 0.0f, 1.0f};
  GameObject* o = place(c, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // The first step switches the module off even though the piece is in reach; showing it is left
  // to the frames after init.
  EXPECT_EQ(view->enable, 0);
  step(o, 1);
  EXPECT_EQ(view->enable, 1) << "within its reach of 2000";
  // 2500 is beyond the reach of 2000, while the 1500 it was placed at was within it.
  o->position.x = 2500.0f;
  step(o, 1);
  EXPECT_EQ(view->enable, 0);
  EXPECT_EQ(other->enable, 1);
  Vu0ClipPlaneMatrix = planes;
  screfc_reset();
}

}  // namespace
