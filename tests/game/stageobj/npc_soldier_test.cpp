// The foot soldier: how a blow is taken (guarded, flinch, knock-down by the damage sum, the hit
// kinds), the hall's memory of its dead, and the march of area 0x100.
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/npc_fighters.h"
#include "stageobj_world.h"

namespace {

using sotest::StageObjWorld;
using sotest::test_model;

// A blow of the damage and hit kind on the fighter's volume 0, taken on its next frame.
void blow(ActorObject* e, int32_t damage, uint8_t hit_kind, bool guarded = false) {
  HitVolume* v = e->hit_volumes[0].get();
  ASSERT_NE(v, nullptr);
  if (guarded)
    v->flags |= 0x8;
  else
    v->flags &= ~0x8u;
  e->hits_taken = 1;
  e->last_hit.own_volume = v;
  e->last_hit.damage = damage;
  e->last_hit.param19 = hit_kind;
  e->last_hit.param20 = 0xffffffff;
  npc_dispatch(e);
}

class Soldier : public StageObjWorld {
 protected:
  ActorObject* soldier(uint16_t sub, float x = 0.0f) {
    NpcPlacement p = at(1, sub, x);
    auto* e = static_cast<ActorObject*>(npc_create(npc_manager(), p));
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    e->model = test_model(40, 24);
    npc_dispatch(e);  // init
    EXPECT_EQ(e->routine, kRoutineMain);
    return e;
  }
};

TEST_F(Soldier, BlowIsGuardedFlinchedOrKnocksDownByTheDamageSum) {
  struct Case {
    const char* name;
    uint16_t sub;
    uint16_t damage_sum;
    uint8_t hit_kind;
    bool guarded;
    uint8_t state, sub_state, parameter;
    int32_t hp_lost;
  };
  const Case cases[] = {
      {"guarded", 0, 0, 0, true, 3, 4, 0, 0},
      {"over 80", 0, 60, 0, false, 3, 2, 0, 30},
      {"veteran under 130", 0x80, 60, 0, false, 3, 0, 0, 30},
      {"veteran over 130", 0x80, 110, 0, false, 3, 2, 0, 30},
      {"kind 1, light", 0, 0, 1, false, 3, 0, 1, 30},
      {"kind 1, heavy", 0, 200, 1, false, 3, 0, 1, 30},
  };
  for (const Case& c : cases) {
    ActorObject* e = soldier(c.sub);
    ASSERT_NE(e, nullptr);
    // The class routine takes one off before the kind adds the blow.
    e->damage_sum = uint16_t(c.damage_sum + 1);
    const int32_t hp = e->hp;
    blow(e, 30, c.hit_kind, c.guarded);
    EXPECT_EQ(hp - e->hp, c.hp_lost) << c.name;
    EXPECT_EQ(e->state, c.state) << c.name;
    EXPECT_EQ(e->sub_state, c.sub_state) << c.name;
    EXPECT_EQ(e->parameter, c.parameter) << c.name;
    EXPECT_EQ(e->countdown, 10) << c.name;  // the hit guard
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// The flip-book shows one of parts 13-30 at a time, a part a frame while its speed flag is 1,
// after a first frame that draws its timer; variant bit 6 has no flip-book and hides 12 and 25.
TEST_F(Soldier, FlipBookStepsThroughParts13To30UnlessVariantBit6) {
  auto shown = [](ActorObject* e, uint32_t p) {
    return (model_part(e->model.get(), p)->flags & kPartHidden) == 0;
  };
  ActorObject* e = soldier(0);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(shown(e, 12));
  EXPECT_TRUE(shown(e, 25));
  EXPECT_FALSE(shown(e, 13));
  npc_dispatch(e);  // draws the timer and takes the fast speed
  const uint16_t timer = npc01_work(e)->flip_timer;
  EXPECT_TRUE(timer == 120 || timer == 180 || timer == 240) << timer;
  for (int i = 0; i < 3; ++i) npc_dispatch(e);
  for (uint32_t p = 13; p <= 15; ++p) EXPECT_FALSE(shown(e, p)) << p;
  EXPECT_TRUE(shown(e, 16));
  EXPECT_EQ(npc01_work(e)->flip_part, 16);

  ActorObject* still = soldier(0x40);
  ASSERT_NE(still, nullptr);
  for (int i = 0; i < 5; ++i) npc_dispatch(still);
  for (uint32_t p = 12; p <= 30; ++p) EXPECT_FALSE(shown(still, p)) << p;
}

// The hall keeps a bit for each of its first 32 placements; a later soldier's death keeps none.
TEST_F(Soldier, DeathInTheHallIsRememberedForTheFirst32Placements) {
  g_AreaState.area = 0x101;
  for (uint8_t index : {3, 31, 40}) {
    npc_manager()->placed_mask = 0;
    ActorObject* e = soldier(0);
    ASSERT_NE(e, nullptr);
    e->place_index = index;
    e->hp = 10;
    blow(e, 30, 0);
    EXPECT_EQ(e->state, 3);
    EXPECT_EQ(e->sub_state, 3);  // dying
    EXPECT_EQ(npc_manager()->placed_mask, index < 32 ? 1u << index : 0u) << int(index);
    obj_destroy(e);
    obj_remove_marked_all();
  }
  g_AreaState.area = 0x100;
  npc_manager()->placed_mask = 0;
  ActorObject* e = soldier(0);
  ASSERT_NE(e, nullptr);
  e->place_index = 3;
  e->hp = 10;
  blow(e, 30, 0);
  EXPECT_EQ(npc_manager()->placed_mask, 0u);  // only the hall remembers
}

// The march heads for the point of the first threshold above the soldier's x, and ends the
// soldier within 600 of the goal once it is in the goal section.
TEST_F(Soldier, MarchHeadsForItsSectionsPointAndEndsAtTheGoal) {
  g_AreaState.area = 0x100;
  struct Case {
    float x;
    Vec4 heads_for;
  } cases[] = {{3000.0f, {3700.0f, 416.0f, 3960.0f, 1.0f}},
               {3500.0f, {4108.0f, 416.0f, 3703.0f, 1.0f}},
               {4000.0f, {4437.0f, 735.0f, 2772.0f, 1.0f}},
               {4300.0f, {3789.0f, 787.0f, 2231.0f, 1.0f}}};
  for (const Case& c : cases) {
    ActorObject* e = soldier(0, c.x);
    ASSERT_NE(e, nullptr);
    e->position.z = 9000.0f;  // far from every point
    npc01_work(e)->think.mode = 3;
    npc_dispatch(e);
    const Vec4* t = e->target_point.get();
    ASSERT_NE(t, nullptr) << c.x;
    EXPECT_EQ(t->x, c.heads_for.x) << c.x;
    EXPECT_EQ(t->y, c.heads_for.y) << c.x;
    EXPECT_EQ(t->z, c.heads_for.z) << c.x;
    EXPECT_EQ(e->state, 1);  // walking
    EXPECT_EQ(e->sub_state, 2);
    EXPECT_EQ(e->routine, kRoutineMain) << c.x;
    if (c.x < 4170.0f) {
      obj_destroy(e);
      obj_remove_marked_all();
      continue;
    }
    // In the goal section: 700 from the goal it walks on, within 600 it ends.
    e->position = Vec4{3789.0f + 700.0f, 787.0f, 2231.0f, 1.0f};
    npc_dispatch(e);
    EXPECT_EQ(e->routine, kRoutineMain);
    e->position = Vec4{3789.0f + 500.0f, 787.0f, 2231.0f, 1.0f};
    npc_dispatch(e);
    EXPECT_EQ(e->routine, kRoutineEnd);
  }
}

}  // namespace

namespace {

using sotest::end_motion;
using sotest::StageObjWorld;
using sotest::test_model;

class WaveSoldier : public StageObjWorld {
 protected:
  ActorObject* soldier() {
    auto* e = static_cast<ActorObject*>(npc_create(npc_manager(), at(8, 0)));
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    e->model = test_model(4, 24);
    obj_step(e);  // init
    EXPECT_EQ(e->routine, kRoutineMain);
    return e;
  }
};

// Its volumes are off while it is off screen (so nothing can strike it) or its hit guard runs.
TEST_F(WaveSoldier, VolumesAreOffWhileOffScreenOrGuardingAfterAHit) {
  ActorObject* e = soldier();
  ASSERT_NE(e, nullptr);
  const HitVolume* v = e->hit_volumes[0].get();
  ASSERT_NE(v, nullptr);
  EXPECT_NE(std::find(std::begin(kNpc08HitPoints), std::end(kNpc08HitPoints), e->hp),
            std::end(kNpc08HitPoints));
  struct Case {
    uint8_t on_screen, hit_guard;
    bool active;
  } cases[] = {{0, 0, false}, {1, 0, true}, {1, 3, false}, {0, 3, false}};
  for (const Case& c : cases) {
    npc08_work(e)->on_screen = c.on_screen;
    e->countdown = uint8_t(c.hit_guard + 1);  // the class routine takes one off first
    obj_step(e);
    EXPECT_EQ((v->flags & kHitDisabled) == 0, c.active)
        << int(c.on_screen) << "/" << int(c.hit_guard);
  }
}

TEST_F(WaveSoldier, GuardedBlowCostsNothingAndItsMotionFollowsTheDamageSum) {
  for (uint16_t sum : {150, 200, 201, 300}) {
    ActorObject* e = soldier();
    ASSERT_NE(e, nullptr);
    e->damage_sum = uint16_t(sum + 1);
    const int32_t hp = e->hp;
    blow(e, 40, 0, true);
    EXPECT_EQ(e->hp, hp) << sum;
    EXPECT_EQ(e->state, 4) << sum;
    EXPECT_EQ(e->sub_state, sum < 201 ? 0 : 1) << sum;
    blow(e, 40, 0);
    EXPECT_EQ(e->hp, hp - 40) << sum;
    EXPECT_EQ(e->state, 6) << sum;  // flinch
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// After the death motion the body fades from 128 by 2 a frame; the soldier ends on the frame its
// timer goes below 0, the 65th.
TEST_F(WaveSoldier, DeadSoldierFadesOutOver65FramesAndEnds) {
  ActorObject* e = soldier();
  ASSERT_NE(e, nullptr);
  e->hp = 10;
  blow(e, 30, 0);
  ASSERT_EQ(e->state, 7);
  npc_dispatch(e);  // the death motion starts
  EXPECT_EQ(e->step, 1);
  npc_dispatch(e);
  EXPECT_EQ(e->step, 1);  // it plays
  end_motion(e);
  npc_dispatch(e);
  ASSERT_EQ(e->step, 2);
  EXPECT_EQ(npc08_work(e)->think.down_timer, 128);
  int frames = 0;
  while (e->routine == kRoutineMain && frames < 200) {
    npc_dispatch(e);
    ++frames;
    if (frames == 1) EXPECT_EQ(npc08_work(e)->think.down_timer, 126);
  }
  EXPECT_EQ(frames, 65);
  EXPECT_EQ(npc08_work(e)->think.down_timer, -2);
}

}  // namespace
