// The arena's wave levers and gates: when a lever can be grabbed, what its pull raises and
// starts, its moves and wobble, its glow, and how long each gate stays up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "kind_test_helpers.h"

namespace {

using sotest::FrameRecord;
using sotest::has;
using sotest::has_sound;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

// The number selects the lever's use point and flags, the kind its colour while it moves.
KindCase lever(uint8_t number, uint8_t kind = 0x75) { return sotest::kind_case(kind, number); }
void player_at(float x, float y, float z) { game_player().position = Vec4{x, y, z, 1.0f}; }

// Lever 2 has its use point at z 550 on the line tested here, and its reach ends between 119 and
// 121 units. Its wave flag, 3075, makes it unusable even at 100.
TEST_F(StageObjWorld, LeverCanBeGrabbedOnlyNearItsUsePointWhileItsWaveIsDown) {
  GameObject* o = place(lever(2), test_model(1, 2));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  const HitVolume* v = o->hit_volumes[0].get();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->start_radius, 40.0f);
  struct Case {
    float dz;
    bool wave_up, usable;
  } cases[] = {{100, false, true}, {119, false, true}, {121, false, false}, {100, true, false}};
  for (const Case& c : cases) {
    player_at(1640, 200, 550 + c.dz);
    if (c.wave_up)
      game_flag_set(3075);
    else
      game_flag_clear(3075);
    // Cleared for each case, since a bit left from an earlier usable case would hide a lever that
    // no longer offers the pull.
    pl_block_of(&game_player())->interaction_flags = 0;
    step(o, 1);
    EXPECT_EQ(v->active != 0, c.usable) << c.dz << " " << c.wave_up;
    EXPECT_EQ((pl_block_of(&game_player())->interaction_flags & 0x10000) != 0, c.usable)
        << "the player is offered the pull";
    EXPECT_EQ(o->parameter, c.usable ? 1 : 0);
  }
  // A hit holds the volume off while its guard runs down.
  game_flag_clear(3075);
  player_at(1640, 200, 600);
  // The player stands 50 units away with the wave down, so the countdown alone keeps the volume
  // off: it is still off after the first step and back on by the third.
  o->countdown = 2;
  step(o, 1);
  EXPECT_FALSE(v->active);
  step(o, 2);
  EXPECT_TRUE(v->active);
}

TEST_F(StageObjWorld, PulledLeverRaisesItsWaveStartsItsEnemiesAndMovesDownAndBack) {
  Model* m = test_model(1, 2);
  GameObject* o = place(lever(2), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  ModelJoint* j = model_joint(m, 1);
  // Set after the set-up step and before the pull. The lever moves relative to the height it has
  // then, 30 units down in 10 frames and the same way back, so the test can expect 70 and 100.
  j->local.row[3].y = 100.0f;
  // Flag 3076 is lever 2's pull; setting it replaces the player's grab.
  game_flag_set(3076);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_TRUE(has(f[0].flags_set, 3075));
  EXPECT_EQ(g_AreaState.event, 19);
  EXPECT_EQ(f[0].state, 1);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_TRUE(has_sound(f[0], 0x7505));
  f = step(o, 10);
  EXPECT_EQ(f[8].state, 2);
  EXPECT_EQ(f[9].state, 3);
  EXPECT_FLOAT_EQ(j->local.row[3].y, 70.0f);
  EXPECT_EQ(f[9].sub_state, 2) << "the wobble starts";
  // Down while the wave lasts.
  f = step(o, 200);
  EXPECT_EQ(f.back().state, 3);
  EXPECT_EQ(f.back().sub_state, 0) << "the wobble is over";
  EXPECT_FLOAT_EQ(j->local.row[3].y, 70.0f) << "and back on its base";
  // The end of the wave releases the lever, which takes back its own pull flag as it starts up;
  // otherwise that flag would still read as a pull.
  game_flag_clear(3075);
  f = step(o, 1);
  EXPECT_EQ(f[0].state, 4);
  EXPECT_TRUE(has(f[0].flags_cleared, 3076));
  EXPECT_TRUE(has_sound(f[0], 0x01007505));
  f = step(o, 10);
  EXPECT_EQ(f[9].state, 0);
  EXPECT_FLOAT_EQ(j->local.row[3].y, 100.0f);
}

TEST_F(StageObjWorld, LeverWobbleHalvesEachCycleAndStopsAfterFive) {
  Model* m = test_model(1, 2);
  GameObject* o = place(lever(5), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(3078);
  step(o, 12);  // pulled, moving down; the wobble is set up on the last
  ASSERT_EQ(o->state, 3);
  ASSERT_EQ(o->sub_state, 2);
  ModelJoint* j = model_joint(m, 1);
  // Read before the first wobble frame has moved the joint, so every later offset is measured from
  // the resting height.
  const float base = j->local.row[3].y;
  // Cycle c peaks a quarter in: the sum of sin over the first 8 steps times 0.5^c.
  float peak = 0.0f;
  // The angle advances 128 a frame, so 8 frames make 1024, a quarter of a 4096 turn. The sines add
  // up to about 4.58; the same point lies about 2.29 up in the second cycle and 0.29 in the fifth.
  for (int k = 0; k < 8; ++k) peak += calc_sin(128 * k);
  for (int c = 0; c < 5; ++c) {
    step(o, 8);
    EXPECT_NEAR(j->local.row[3].y - base, peak * std::pow(0.5f, float(c)), 1e-3f) << c;
    // The other 24 frames complete the cycle of 32 and must cancel the offset, or the lever would
    // drift from its base with each cycle.
    step(o, 24);
    EXPECT_FLOAT_EQ(j->local.row[3].y, base) << c;
    EXPECT_EQ(o->sub_state, c < 4 ? 2 : 0) << c;
  }
}

// Either story flag switches the raised flag from 3073 to 3072, but 3086 alone decides whether
// event 17 starts: with just 524 set, 3072 goes up and the event stays 0.
TEST_F(StageObjWorld, FirstLeverRaisesItsWaveFlagByTheStoryFlags) {
  struct Case {
    bool f524, f3086;
    uint32_t raised;
    bool wave;
  } cases[] = {{false, false, 3073, false},
               {true, false, 3072, false},
               {false, true, 3072, true},
               {true, true, 3072, true}};
  for (const Case& c : cases) {
    progress_init();
    g_AreaState.event = 0;
    if (c.f524) game_flag_set(524);
    if (c.f3086) game_flag_set(3086);
    GameObject* o = place(lever(0), test_model(1, 2));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    // The first lever's pull flag, set after the set-up so that the next step sees a fresh pull.
    game_flag_set(3074);
    std::vector<FrameRecord> f = step(o, 1);
    EXPECT_TRUE(has(f[0].flags_set, c.raised)) << c.f524 << c.f3086;
    EXPECT_EQ(g_AreaState.event, c.wave ? 17 : 0) << c.f524 << c.f3086;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, LeverGlowShowsWhileUsableAndInTheKindsColourWhileMoving) {
  effects_for({2});
  struct Case {
    uint8_t kind;
    uint32_t colour;
  } cases[] = {{0x75, 0x2f3f8f}, {0x77, 0x8f2f2f}, {0x79, 0x2f8f8f}};
  for (const Case& c : cases) {
    progress_init();
    GameObject* o = place(lever(3, c.kind), test_model(1, 2));
    ASSERT_NE(o, nullptr);
    player_at(3415, 200, 1530);
    std::vector<FrameRecord> f = step(o, 1);
    ASSERT_EQ(f[0].effects.size(), 1u);
    EXPECT_EQ(f[0].effects[0].id, 0x00ff0002u);
    EXPECT_EQ(f[0].effects[0].category, 0x100000u);
    // The step's record holds the creation call, while visibility and colour live in the instance,
    // which is found through its owner.
    EffectInstance* e = nullptr;
    for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
      if (i->owner.get() == o) e = i;
    ASSERT_NE(e, nullptr);
    player_at(0, 0, 0);
    step(o, 1);
    effect_update_all(0);
    EXPECT_FALSE(e->flags & kEffectVisible) << "not usable: hidden";
    player_at(3415, 200, 1530);
    step(o, 1);
    effect_update_all(0);
    EXPECT_TRUE(e->flags & kEffectVisible);
    // While the lever is usable the colour is the same for all three kinds; the kind's own colour
    // comes in with the pull. The top byte is alpha and is checked apart, as a range.
    EXPECT_EQ(e->colour & 0xffffff, 0x5c8c30u);
    const uint32_t alpha = e->colour >> 24;
    EXPECT_GE(alpha, 64u);
    EXPECT_LE(alpha, 80u);
    game_flag_set(3081);
    // Three frames end inside the move: one enters state 1, one state 2, and the move down lasts
    // ten.
    step(o, 3);  // pulled, moving
    effect_update_all(0);
    EXPECT_TRUE(e->flags & kEffectVisible);
    EXPECT_EQ(e->colour & 0xffffff, c.colour) << int(c.kind);
    obj_destroy(o);
    obj_remove_marked_all();
    effect_update_all(0);
  }
}

// A group with a single flag repeats it in `also`, so the same set and clear checks serve all
// three. The start heights differ on purpose: wherever a gate was placed, it settles at 210.
TEST_F(StageObjWorld, GateStaysUpItsGroupsTimeForTheDifficultyAndSettlesAt210) {
  struct Case {
    uint8_t group, difficulty;
    uint16_t frames;
    uint32_t flag, also;
    float start_y;
  } cases[] = {
      {2, 2, 960, 3077, 3077, 210}, {0, 0, 300, 3072, 3073, 150}, {1, 1, 720, 3075, 3075, 400}};
  for (const Case& c : cases) {
    progress_init();
    game_record().difficulty = c.difficulty;
    KindCase k;
    k.kind = uint8_t(0x76 + 2 * c.group);
    k.number = c.group;
    k.position.y = c.start_y;
    GameObject* o = place(k, test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    ASSERT_EQ(o->sphere_count, 1);
    game_flag_set(c.flag);
    game_flag_set(c.also);
    std::vector<FrameRecord> f = step(o, 2);
    EXPECT_TRUE(has_sound(f[1], 0x7605));
    f = step(o, 200);
    const auto top =
        std::find_if(f.begin(), f.end(), [](const FrameRecord& r) { return r.state == 3; });
    ASSERT_NE(top, f.end());
    EXPECT_FLOAT_EQ(top->position.y, 406.0f);
    // Count the frames held from the first one at the top.
    const int held_before = int(f.end() - top);
    // `top` points into f, so its distance from the end had to be counted before this assignment
    // replaces the records.
    f = step(o, c.frames + 10);
    const auto low =
        std::find_if(f.begin(), f.end(), [](const FrameRecord& r) { return r.state == 4; });
    ASSERT_NE(low, f.end());
    EXPECT_TRUE(has_sound(*low, 0x01007605));
    // Counts the frames strictly between the first one at the top and the first one going down.
    // With the top at index 60 of 200, held_before is 140, and a hold of 300 puts the descent at
    // index 161: 139 + 161 = 300.
    EXPECT_EQ(held_before - 1 + int(low - f.begin()), int(c.frames)) << int(c.group);
    // Copied out before f is assigned again, because `low` is an iterator into it.
    std::vector<FrameRecord> after(low, f.end());
    f = step(o, 40);
    after.insert(after.end(), f.begin(), f.end());
    const auto down =
        std::find_if(after.begin(), after.end(), [](const FrameRecord& r) { return r.state == 0; });
    ASSERT_NE(down, after.end());
    // 196 / 8 is 24.5: 24 full steps reach 214, and the 25th stops at 210 instead of going on to
    // 206.
    EXPECT_EQ(down - after.begin(), 25) << "(406 - 210) / 8 frames down";
    EXPECT_FLOAT_EQ(down->position.y, 210.0f);
    EXPECT_TRUE(has(down->flags_cleared, c.flag));
    EXPECT_TRUE(has(down->flags_cleared, c.also));
    obj_destroy(o);
    obj_remove_marked_all();
  }
  // Leaves the record at difficulty 1 whichever case ran last.
  game_record().difficulty = 1;
}

}  // namespace
