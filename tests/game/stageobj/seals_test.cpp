// The seals and the energy barrier: which weapon breaks which seal, the vanishing, the absorbing
// seal's charge, and the barrier's solidity, effect and drawing grid.
#include <gtest/gtest.h>

#include <algorithm>

#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx06_world.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/stageobj/seal_kinds.h"
#include "kind_test_helpers.h"

namespace {

using sotest::FrameRecord;
using sotest::has;
using sotest::has_sound;
using sotest::KindCase;
using sotest::part_of_kind;
using sotest::StageObjWorld;
using sotest::test_model;

// Written to keys[0] by seal(). A seal sets this flag when it breaks or dissolves, and a seal that
// finds it already set at its first step ends at once.
constexpr uint16_t kSealFlag = 1300;

// keys[1] is the size key, and zero picks the smallest size, radius 200. Tests that need another
// size overwrite the key before place().
KindCase seal(uint8_t kind, uint8_t number = 0) {
  KindCase c;
  c.kind = kind;
  c.number = number;
  c.keys[0] = kSealFlag;
  c.keys[1] = 0;
  return c;
}

// Fakes a hit by writing the fields the seal reads in its next step. Call it after the seal's
// first step has made its hit volume, then step again to have the hit judged.
void strike(GameObject* o, uint8_t part_kind) {
  o->hits_taken = 1;
  o->last_hit.attacker = part_of_kind(part_kind);
}

// Kind and weapon are matched exactly: part 0x0d breaks 0x88 but not the neighbouring 0x89, and
// 0x3d resists 0x01, 0x0d and 0x12 alike.
TEST_F(StageObjWorld, SealBreaksOnlyToTheWeaponItsKindNames) {
  struct Case {
    uint8_t kind, part;
    bool breaks;
  } cases[] = {{0x8b, 0x01, true},  {0x8b, 0x02, false}, {0x88, 0x0d, true},  {0x90, 0x12, true},
               {0x8d, 0x02, true},  {0x8f, 0x15, true},  {0x3d, 0x01, false}, {0x3d, 0x0d, false},
               {0x3d, 0x12, false}, {0x89, 0x0d, false}};
  for (const Case& c : cases) {
    // A breaking case leaves kSealFlag set. Without this reset the next seal would end on its
    // first step instead of waiting for its strike.
    progress_init();
    GameObject* o = place(seal(c.kind), test_model(1, 6));
    ASSERT_NE(o, nullptr);
    // The first step runs the set-up, so the hit volume exists and the main routine is current
    // before the strike.
    step(o, 1);
    ASSERT_EQ(o->routine, kRoutineMain) << int(c.kind);
    EXPECT_EQ(o->target_class, 2);
    const HitVolume* v = o->hit_volumes[0].get();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->active);
    strike(o, c.part);
    std::vector<FrameRecord> f = step(o, 1);
    // The hit is used up whether or not it breaks the seal; otherwise a refused hit would be
    // judged again on the next frame.
    EXPECT_EQ(o->hits_taken, 0);
    EXPECT_EQ(has_sound(f[0], 0x01003d05), c.breaks) << int(c.kind) << " " << int(c.part);
    EXPECT_EQ(has_sound(f[0], 0x3d05), !c.breaks) << int(c.kind) << " " << int(c.part);
    EXPECT_EQ(has(f[0].flags_set, kSealFlag), c.breaks);
    EXPECT_EQ(f[0].state, c.breaks ? 1 : 0);
    if (c.breaks) {
      EXPECT_EQ(o->target_class, 0);
      EXPECT_FALSE(v->active);
      // Thirty vanishing frames, then the end.
      f = step(o, 30);
      for (const FrameRecord& r : f) EXPECT_EQ(r.routine, kRoutineMain);
      f = step(o, 1);
      ASSERT_FALSE(f.empty());
      // Either outcome counts as the end: the object may be gone already or may have just entered
      // its end routine.
      EXPECT_TRUE(!f[0].alive || f[0].routine == kRoutineEnd);
    }
    // A broken seal may already have been removed, so validity is checked before destroying it.
    // The purge then leaves the world empty for the next case.
    if (obj_is_valid(o)) obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, VanishingSealShrinksJointsFourAndFiveMoreEveryFrame) {
  Model* m = test_model(1, 7);
  GameObject* o = place(seal(0x8b), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // Joints 3 and 6 get the same starting values as 4 and 5, so they serve as controls that must
  // stay unchanged.
  for (uint32_t j = 3; j <= 6; ++j) {
    model_joint(m, j)->local.row[0] = Vec4{1, 0, 0, 0};
    model_joint(m, j)->local.row[3] = Vec4{0, 10, 0, 1};
  }
  strike(o, 0x01);
  step(o, 3);  // the break, then vanishing frames with counts 29 and 28
  // Each vanishing frame multiplies by 0.95 + count / 600, which is 1 at count 30 and shrinks with
  // the count. Counts 29 and 28 give about 0.99833 and 0.99667, together about 0.99501, so the
  // height 10 becomes about 9.9501.
  const float k = (0.95f + 29.0f / 600.0f) * (0.95f + 28.0f / 600.0f);
  for (uint32_t j : {4u, 5u}) {
    EXPECT_NEAR(model_joint(m, j)->local.row[0].x, k, 1e-5f) << j;
    EXPECT_NEAR(model_joint(m, j)->local.row[3].y, 10.0f * k, 1e-4f) << j;
  }
  for (uint32_t j : {3u, 6u}) EXPECT_EQ(model_joint(m, j)->local.row[0].x, 1.0f) << j;
}

TEST_F(StageObjWorld, SealWhoseFlagIsSetEndsAtOnce) {
  for (uint8_t kind : {0x3d, 0x8b, 0x3e}) {
    progress_init();
    game_flag_set(kSealFlag);
    GameObject* o = place(seal(kind), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 1);
    EXPECT_TRUE(!f[0].alive || f[0].routine == kRoutineEnd) << int(kind);
    // The seal ends before it makes a collision sphere, so a seal already broken doesn't block the
    // way even for a frame.
    EXPECT_EQ(o->sphere_count, 0);
    if (obj_is_valid(o)) obj_destroy(o);
    obj_remove_marked_all();
  }
}

// The offset is minus a quarter of the radius: 300 gives -75 and 500 gives -125. A new size has to
// keep both numbers in step.
TEST_F(StageObjWorld, SealSizeFollowsItsFirstKey) {
  struct Case {
    uint16_t key;
    float radius, offset;
  } cases[] = {{0, 200, -50}, {1, 300, -75}, {2, 500, -125}};
  for (const Case& c : cases) {
    KindCase k = seal(0x3d);
    k.keys[1] = c.key;
    GameObject* o = place(k, test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    ASSERT_EQ(o->sphere_count, 1);
    const CollisionSphere* s = o->spheres.get();
    EXPECT_EQ(s->size.x, c.radius);
    EXPECT_EQ(s->offset.y, c.offset);
    // The mask looks at three bits: 0x40 and 0x04 must be set and 0x02 clear. Other bits may
    // differ without failing the test.
    EXPECT_EQ(o->sphere_flags & 0x46u, 0x44u);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, SealsHitGuardKeepsItsVolumeOffWhileItRunsDown) {
  GameObject* o = place(seal(0x3d), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  const HitVolume* v = o->hit_volumes[0].get();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->flags & kHitDisabled, 0u);
  // Written directly, so the guard is tested without a strike. The volume is off after the first
  // step and back on once the countdown has reached zero.
  o->countdown = 3;
  step(o, 1);
  EXPECT_NE(v->flags & kHitDisabled, 0u);
  step(o, 3);
  EXPECT_EQ(o->countdown, 0);
  EXPECT_EQ(v->flags & kHitDisabled, 0u);
}

// Number 2 puts the limit at 16. Five orbs in slot 0 and five in slot 1 weigh 5 + 10 = 15, which
// is not enough; one more in slot 7 adds 10, and 25 exceeds the limit.
TEST_F(StageObjWorld, AbsorbingSealDissolvesOnceItsChargeExceedsEightTimesItsNumber) {
  GameObject* o = place(seal(0x3e, 2), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  // The orbs find the seal through the world's object view.
  Fx06Object view;
  ASSERT_TRUE(fx06_object(o, &view));
  ASSERT_NE(view.orbs, nullptr);
  // The view points into the seal's own orb store, so writing through it changes the charge the
  // seal reads on its next step.
  view.orbs[0] = 5;
  view.orbs[1] = 5;  // charge 15
  std::vector<FrameRecord> f = step(o, 3);
  for (const FrameRecord& r : f) EXPECT_EQ(r.routine, kRoutineMain);
  EXPECT_EQ(fx06_absorber(), o) << "the orbs fly to it";
  view.orbs[7] = 1;  // charge 25
  f = step(o, 1);
  EXPECT_TRUE(has(f[0].flags_set, kSealFlag));
  EXPECT_TRUE(!f[0].alive || f[0].routine == kRoutineEnd);
}

// Slots 0, 1 and 7 weigh 1, 2 and 10. Slots 2 and 3 add up to 3 together, and 4 and 5 to 11. Slot
// 6 adds nothing, even with nine orbs in it.
TEST_F(StageObjWorld, AbsorbingSealChargeCountsTheTypesByTheirWeights) {
  struct Case {
    uint8_t orbs[8];
    int32_t charge;
  } cases[] = {{{1, 0, 0, 0, 0, 0, 0, 0}, 1}, {{0, 1, 0, 0, 0, 0, 0, 0}, 2},
               {{0, 0, 1, 1, 0, 0, 0, 0}, 3}, {{0, 0, 0, 0, 1, 1, 0, 0}, 11},
               {{0, 0, 0, 0, 0, 0, 9, 0}, 0}, {{0, 0, 0, 0, 0, 0, 0, 1}, 10}};
  for (const Case& c : cases) EXPECT_EQ(seal_charge(c.orbs), c.charge);
}

// The limit is 8 * 0 = 0 and the charge must exceed it, so an empty store keeps the seal standing
// while a single orb of weight 1 dissolves it.
TEST_F(StageObjWorld, AbsorbingSealOfNumberZeroDissolvesOnAnyCharge) {
  GameObject* o = place(seal(0x3e, 0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 3);
  for (const FrameRecord& r : f) EXPECT_EQ(r.routine, kRoutineMain);
  sobj_orb_store(o)[0] = 1;
  f = step(o, 1);
  EXPECT_TRUE(has(f[0].flags_set, kSealFlag));
}

// keys[0] is the width, keys[1] the height, and a nonzero keys[2] turns the scroll layers off. The
// position lies away from the origin so that the effect's corner can't come out right by ignoring
// it.
KindCase barrier(uint16_t w, uint16_t h, uint8_t number = 0, uint16_t layers = 0) {
  KindCase c;
  c.kind = 0x45;
  c.number = number;
  c.keys[0] = w;
  c.keys[1] = h;
  c.keys[2] = layers;
  c.position = Vec4{100, 0, 200, 1};
  return c;
}
// Collects the barrier effects still on the active list. Ask again after an update that may have
// ended one, as the returned pointers don't keep an effect alive.
std::vector<EffectInstance*> barrier_effects() {
  std::vector<EffectInstance*> out;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x00ff0027) out.push_back(e);
  return out;
}

TEST_F(StageObjWorld, BarrierIsSolidExactlyOnTheFramesFlag130IsSet) {
  GameObject* o = place(barrier(300, 200), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  // Holds and changes in both directions are covered, so a barrier that merely toggled, or reacted
  // a frame late, would fail.
  const bool pattern[] = {false, true, true, false, true, false, false};
  for (bool on : pattern) {
    if (on)
      game_flag_set(130);
    else
      game_flag_clear(130);
    step(o, 1);
    // Bit 0x1 switches the sphere off, so it must be the opposite of flag 130 in the same step.
    EXPECT_EQ((o->sphere_flags & 0x1u) == 0, on);
  }
  ASSERT_EQ(o->sphere_count, 1);
  EXPECT_EQ(o->spheres.get()->size.x, 300.0f);
  EXPECT_EQ(o->spheres.get()->size.y, 200.0f);
  // The depth is a fixed 100, not taken from a key.
  EXPECT_EQ(o->spheres.get()->size.z, 100.0f);
}

TEST_F(StageObjWorld, BarrierEffectFadesInWithTheWallAndOutWhenItGoes) {
  // 39 is 0x27, the low byte of the effect id checked below.
  effects_for({39});
  GameObject* o = place(barrier(300, 200), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 1);
  ASSERT_EQ(f[0].effects.size(), 1u);
  EXPECT_EQ(f[0].effects[0].id, 0x00ff0027u);
  EXPECT_EQ(f[0].effects[0].category, 0x100000u);
  EXPECT_EQ(f[0].effects[0].owner, o);
  EffectInstance* e = barrier_effects().at(0);
  const auto alpha = [&] { return e->parameters[5]; };
  for (int i = 0; i < 5; ++i) effect_update_all(0);
  EXPECT_FALSE(e->flags & kEffectVisible) << "waits while the wall is off";
  game_flag_set(130);
  step(o, 1);
  effect_update_all(0);  // shown, the scroll layers taken
  EXPECT_TRUE(e->flags & kEffectVisible);
  EXPECT_NE(e->buffer, 0u);
  // The front face's top-left corner: half the width left, the height up, half the depth out.
  EXPECT_FLOAT_EQ(e->position.x, -50.0f);
  EXPECT_FLOAT_EQ(e->position.y, 200.0f);
  EXPECT_FLOAT_EQ(e->position.z, 250.0f);
  // The alpha climbs by 8 an update and reaches its cap of 96 on the twelfth; one further update
  // must leave it there.
  for (int i = 1; i <= 12; ++i) {
    effect_update_all(0);
    EXPECT_EQ(alpha(), std::min(8 * i, 96)) << i;
  }
  effect_update_all(0);
  EXPECT_EQ(alpha(), 96);
  game_flag_clear(130);
  step(o, 1);
  effect_update_all(0);  // noticed
  for (int i = 1; i <= 10; ++i) {
    effect_update_all(0);
    // An assertion rather than an expectation, because e is read next and must not be used once
    // the effect has ended.
    ASSERT_EQ(barrier_effects().size(), 1u) << i;
    EXPECT_EQ(alpha(), 96 - 8 * i) << i;
  }
  effect_update_all(0);  // 8: below 9, the effect ends
  EXPECT_TRUE(barrier_effects().empty());
}

// A nonzero number suppresses the whole effect. The layer key suppresses just the layer buffer:
// the effect still exists and becomes visible.
TEST_F(StageObjWorld, BarrierWithoutNumberZeroOrWithItsLayerSwitchMakesNoLayers) {
  effects_for({39});
  GameObject* other = place(barrier(300, 200, 1), test_model(1, 1));
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(step(other, 1)[0].effects.empty());
  GameObject* o = place(barrier(300, 200, 0, 1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(130);
  step(o, 1);
  effect_update_all(0);
  ASSERT_EQ(barrier_effects().size(), 1u);
  EXPECT_TRUE(barrier_effects()[0]->flags & kEffectVisible);
  EXPECT_EQ(barrier_effects()[0]->buffer, 0u);
}

// Cells are 50 units wide, rounded down but at least one: 260 gives 5 rows, and 0 still gives 1,
// which keeps a division by the count valid.
TEST_F(StageObjWorld, BarrierGridHasAtLeastOneCellAndEndsOnTheFarEdges) {
  struct Case {
    float w, h;
    uint32_t columns, rows;
  } cases[] = {{30, 20, 1, 1}, {0, 0, 1, 1}, {120, 260, 2, 5}, {50, 49, 1, 1}};
  for (const Case& c : cases) {
    const BarrierGrid g = barrier_grid(c.w, c.h);
    EXPECT_EQ(g.columns, c.columns) << c.w;
    EXPECT_EQ(g.rows, c.rows) << c.h;
    EXPECT_EQ(barrier_grid_at(g.columns, g.columns, c.w), c.w);
    EXPECT_EQ(barrier_grid_at(g.rows, g.rows, c.h), c.h);
  }
  // Inner lines lie at multiples of 50 and the last is moved to the far edge, so a width of 120
  // has lines at 0, 50 and 120, the last cell being 70 wide.
  EXPECT_EQ(barrier_grid_at(1, 2, 120), 50.0f);
  EXPECT_EQ(barrier_row_alpha(96, 0, 4), 0);
  // Alpha rises linearly with the row: 96 * 1 / 4 = 24.
  EXPECT_EQ(barrier_row_alpha(96, 1, 4), 24);
  EXPECT_EQ(barrier_row_alpha(96, 4, 4), 96);
}

TEST_F(StageObjWorld, SmallBarrierDrawsWithoutAFault) {
  effects_for({39});
  GameObject* o = place(barrier(30, 20), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  game_flag_set(130);
  step(o, 1);
  for (int i = 0; i < 4; ++i) effect_update_all(0);
  ASSERT_EQ(barrier_effects().size(), 1u);
  EffectInstance* e = barrier_effects()[0];
  ASSERT_NE(e->draw, 0u);
  // Calls the draw routine directly on a grid of one cell, the smallest there is; returning
  // normally is the whole check.
  effect_routine(e->draw)(e);
}

TEST_F(StageObjWorld, BarrierColourCycleKeepsTheKnownEntriesAndStepsEvenly) {
  EXPECT_EQ(barrier_colour(0), 0x00480063u);
  EXPECT_EQ(barrier_colour(1), 0x00470062u);
  EXPECT_EQ(barrier_colour(2), 0x00470062u);
  EXPECT_EQ(barrier_colour(3), 0x00460062u);
  EXPECT_EQ(barrier_colour(64), 0x00250082u);
  EXPECT_EQ(barrier_colour(128), barrier_colour(0));
  // At i = 127 the comparison reaches entry 128, which equals entry 0, so the wrap must be as
  // smooth as the other steps.
  for (uint32_t i = 0; i < 128; ++i)
    for (int s = 0; s < 24; s += 8) {
      // Converted to int before subtracting, since an unsigned difference would wrap round when
      // the channel rises.
      const int a = int((barrier_colour(i) >> s) & 0xff);
      const int b = int((barrier_colour(i + 1) >> s) & 0xff);
      EXPECT_LE(std::abs(a - b), 1) << i;
    }
}

}  // namespace
