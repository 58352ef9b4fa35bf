// The companions' shared routines: creation, the init and the main around the kind's main, and
// the two area lists.
#include <gtest/gtest.h>

#include "companion_world.h"
#include "game/player/player_object.h"
#include "game/player/sb_routines.h"
#include "game/player/sb_shared.h"
#include "game/stage/area_state.h"
#include "game/stage/shadow.h"
#include "game/stage/water.h"

namespace {

using sbtest::CompanionWorld;

class CompanionFrame : public CompanionWorld {};

// The hit points kind 2's main gives its character every frame.
constexpr int32_t kSb02Hp = 4736;

TEST_F(CompanionFrame, ACharacterCreatedHiddenIsParkedInItsFirstFrameAndItsMainNeverRuns) {
  // Kind 2's main shows by the hit points it refills every frame.
  SbWork* w = make_sb(2, 0, 0, 0, kObjEventHeld);
  ASSERT_NE(w, nullptr);
  step(w);
  EXPECT_EQ(w->routine, kRoutinePassive);
  w->hp = 1;
  step(w, 3);
  EXPECT_EQ(w->routine, kRoutinePassive);
  EXPECT_EQ(w->hp, 1);
  // Shown again and put back in its main by its kind or a script, it runs; hidden again, its
  // main parks it at once with a cleared state word.
  w->flags &= ~kObjEventHeld;
  w->routine = kRoutineMain;
  step(w);
  EXPECT_EQ(w->hp, kSb02Hp);
  w->hp = 1;
  w->flags |= kObjEventHeld;
  w->state = 3;
  step(w);
  EXPECT_EQ(w->routine, kRoutinePassive);
  EXPECT_EQ(w->state, 0);
  EXPECT_EQ(w->hp, 1);
}

TEST_F(CompanionFrame, TheInitSetsTheTargetingStartAndTheEngageRangeOfEveryKindButZero) {
  for (uint8_t kind : {0, 3}) {
    SbWork* w = make_sb(kind);
    ASSERT_NE(w, nullptr);
    w->sb.enemy = player;
    w->sb.retarget_count = 7;
    w->sb.engage_range = 77.0f;
    step(w);
    EXPECT_EQ(w->routine, kRoutineMain);
    EXPECT_EQ(w->sb.enemy.get(), nullptr);
    EXPECT_EQ(w->sb.retarget_count, 0);
    // Kind 0 keeps the range its own init gives.
    EXPECT_FLOAT_EQ(w->sb.engage_range, kind == 0 ? 900.0f : kSbEngageRange);
    EXPECT_EQ(w->target.get(), player);
    EXPECT_EQ(w->target_point.get(), &player->position);
    EXPECT_EQ(w->attack_level, kSbAttackLevel);
    EXPECT_NE(w->post_hook, 0u);
    EXPECT_EQ(w->frame_flags & kSbViewFirst, kSbViewFirst);
  }
}

TEST_F(CompanionFrame, HitStopSkipsTheKindMainButNotTheFloor) {
  flat_floor(0.0f);
  SbWork* w = make_sb(2, 100, 10, 100);
  ASSERT_NE(w, nullptr);
  give_sb_body(w);
  step(w);  // init
  w->hp = 1;
  sb_block(w)->hit_stop = 2;
  step(w);
  EXPECT_EQ(w->hp, 1) << "the kind's main ran";
  EXPECT_EQ(sb_block(w)->hit_stop, 1);
  EXPECT_FLOAT_EQ(w->position.y, 0.0f) << "the floor was not probed";
  step(w);
  EXPECT_EQ(w->hp, 1);
  step(w);
  EXPECT_EQ(w->hp, kSb02Hp);
}

TEST_F(CompanionFrame, KindsFourAndSixNeverRunTheHitAndIdleStepsButAlwaysTheirMain) {
  struct Case {
    uint8_t kind;
    bool idle_reset;
  } cases[] = {{2, true}, {4, false}, {6, false}};
  for (const Case& c : cases) {
    SbWork* w = make_sb(c.kind);
    ASSERT_NE(w, nullptr) << int(c.kind);
    step(w);
    CharacterBlock* b = sb_block(w);
    b->hit_state |= 0x3c;
    b->cut_flags = 1;
    w->sb.part_hit = 1;
    w->hp = 1;
    step(w, 2);
    // Kind 2's main shows by the hit points it refills.
    if (c.kind == 2) EXPECT_EQ(w->hp, kSb02Hp);
    // Kinds 4 and 6 show themselves in their init; their main hides them without an ally to
    // follow or while the flying companion is absent.
    if (c.kind == 4 || c.kind == 6) EXPECT_FALSE(w->flags & kObjVisible) << int(c.kind);
    EXPECT_EQ((b->hit_state & 0x3c) == 0, c.idle_reset) << int(c.kind);
    EXPECT_EQ(b->cut_flags == 0, c.idle_reset) << int(c.kind);
    EXPECT_EQ(w->sb.part_hit == 0, c.idle_reset) << int(c.kind);
  }
}

TEST_F(CompanionFrame, AFloorUnderThirtyBelowSnapsAndOneFartherLeavesItFalling) {
  flat_floor(0.0f);
  SbWork* snap = make_sb(2, 100, 29.9f, 100);
  // The floor probe finds the floor a few millionths above 0: 30.001 is 30 or more above it.
  SbWork* fall = make_sb(2, 300, 30.001f, 300);
  ASSERT_TRUE(snap && fall);
  give_sb_body(snap);
  give_sb_body(fall);
  step(snap, 2);
  step(fall, 2);
  EXPECT_NEAR(snap->position.y, 0.0f, 1e-4f);
  EXPECT_EQ(sb_block(snap)->hit_state & 1u, 0u);
  EXPECT_FLOAT_EQ(fall->position.y, 30.001f);
  EXPECT_EQ(sb_block(fall)->hit_state & 1u, 1u);
  EXPECT_NEAR(sb_block(fall)->floor_height, 30.0f, 1e-2f);
  fall->position.y = 90.0f;
  step(fall);
  EXPECT_NEAR(fall->position.y, 88.4f, 1e-4f);
  step(fall);
  EXPECT_NEAR(fall->position.y, 85.2f, 1e-4f);
  EXPECT_FLOAT_EQ(sb_block(fall)->fall_speed, -3.2f);
}

float velocity_sum(const WaterSurface* s) {
  const WaterGrid& g = s->grid;
  float sum = 0;
  for (uint32_t b = 0; b < 2; ++b) {
    const float* v = emu::to_ptr<float>(g.velocity[b]);
    for (uint32_t i = 0; i < g.padded_rows * g.stride; ++i) sum += v[i];
  }
  return sum;
}

TEST_F(CompanionFrame, InWaterAMoveMakesARippleOfAFifthOfItAtMostSixteen) {
  struct Case {
    uint8_t kind;
    float moved;
    float ripple;
  } cases[] = {{2, 100.0f, 16.0f}, {2, 0.5f, 0.0f}, {2, 10.0f, 2.0f}, {4, 100.0f, 0.0f}};
  for (const Case& c : cases) {
    WaterSurface* s = water_surface(5000.0f);
    ASSERT_TRUE(water_grid_ready(s));
    // Falling through the air with no floor under it: the fall is the frame's whole move.
    SbWork* w = make_sb(c.kind, 1000, 2000, 1000);
    ASSERT_NE(w, nullptr);
    step(w, 2);
    CharacterBlock* b = sb_block(w);
    b->hit_state |= 1;
    b->fall_speed = -(c.moved - 1.6f);
    const float before = velocity_sum(s);
    const float y = w->position.y;
    step(w);
    EXPECT_NEAR(y - w->position.y, c.moved, 1e-3f) << c.moved;
    EXPECT_NEAR(velocity_sum(s) - before, c.ripple, 1e-3f) << int(c.kind) << " " << c.moved;
    destroy_class(kSbClass);
  }
}

TEST_F(CompanionFrame, TheRoutinesEndThroughTwoFreeFramesAndTheDispatcherSetsTheViewFlags) {
  SbWork* w = make_sb(2);
  ASSERT_NE(w, nullptr);
  step(w);
  sb_block(w)->player_flags |= kPlRestartPending;
  step(w);
  EXPECT_EQ(w->frame_flags & kSbViewRestart, kSbViewRestart);
  EXPECT_EQ(sb_block(w)->player_flags & kPlRestartPending, 0u);
  w->routine = kRoutineEnd;
  step(w);
  EXPECT_EQ(w->routine, kRoutineFree);
  step(w);
  EXPECT_EQ(w->flags & 0x18, 0x18);
  EXPECT_TRUE(obj_node_of(w)->removed == 0);
  step(w);
  EXPECT_NE(obj_node_of(w)->removed, 0);
}

TEST(CompanionAreaLists, ListATakesTheStageRowAndTheLowNibbleAndListBItsOwnRow) {
  struct Case {
    uint16_t area;
    bool in_a, not_in_b;
  } cases[] = {{0x301, true, true},   {0x311, true, true},   {0x302, false, true},
               {0x00f, true, true},   {0xa07, true, true},   {0xa03, false, true},
               {0x203, false, false}, {0x213, false, false}, {0xd01, false, true},
               {0xf0f, false, true}};
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    EXPECT_EQ(sb_area_in_list_a(), c.in_a) << std::hex << c.area;
    EXPECT_EQ(sb_area_not_in_list_b(), c.not_in_b) << std::hex << c.area;
  }
  g_AreaState = AreaState{};
}

// From its first frame on a companion casts the joint-projected shadow under its skeleton.
TEST_F(CompanionFrame, TheFirstFrameTurnsTheJointShadowOn) {
  for (uint8_t kind : {0, 2, 3}) {
    SCOPED_TRACE(int(kind));
    SbWork* w = make_sb(kind);
    ASSERT_NE(w, nullptr);
    ShadowRecord* s = w->shadow_records.get();
    ASSERT_NE(s, nullptr);
    s->mode = kShadowMesh;
    step(w);
    EXPECT_EQ(s->mode, kShadowJoints);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

// Back at rest a companion whose power sound still plays stops it (sound 1295 of the owner word
// the power state gives it); one without it asks for no stop.
TEST_F(CompanionFrame, BackAtRestTheCharacterStopsItsPowerSound) {
  for (const uint8_t playing : {1, 0}) {
    SCOPED_TRACE(int(playing));
    SbWork* w = make_sb(0);
    ASSERT_NE(w, nullptr);
    step(w);
    sb_block(w)->sound_flags = playing;
    std::vector<enemytest::SoundCall>& calls = enemytest::g_seams.sounds;
    calls.clear();
    sb_idle_reset(w);
    int stops = 0;
    for (const enemytest::SoundCall& c : calls) {
      if (!c.stop) continue;
      ++stops;
      EXPECT_EQ(c.id, 1295u);
      EXPECT_EQ(c.param, 0x77777777);
    }
    EXPECT_EQ(stops, playing);
    EXPECT_EQ(sb_block(w)->sound_flags & 1, 0);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

}  // namespace
