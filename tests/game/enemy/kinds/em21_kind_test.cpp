// em21 on the program's kind table: the weapon lost on a hit, the fire chance, the posted strike
// cooldown, the pose, the gunner's fall from a ledge and the choice slots it leaves empty.
#include <gtest/gtest.h>

#include "game/enemy/core/enemy.h"
#include "game/enemy/kinds/em21.h"
#include "game/enemy/kinds/em21_internal.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "kinds_fixture.h"
#include "sdk/vu0_math.h"

namespace {

using kindtest::g_seams;
using kindtest::HitSpec;
using kindtest::KindHarness;
using kindtest::script_rand;

class Em21Kind : public KindHarness {
 protected:
  // The clip matrix and the difficulty are globals that these tests overwrite. They are put back
  // here, the difficulty to 1, so that no test depends on which one ran before it.
  void TearDown() override {
    Vu0ClipPlaneMatrix = Mat4{};
    game_record().difficulty = 1;
    KindHarness::TearDown();
  }
};

constexpr uint8_t kGunner = 1;

TEST_F(Em21Kind, AGunnerHitWhileArmedLosesItsShotAndArmsAgainBeforeFiring) {
  EnemyObject* e = make(0x21, kGunner);
  Em21KindWork* w = em21_work_of(e);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(e->kind_bits & kEm21Gunner);
  e->target_distance = 400.0f;
  // Armed by hand, so that the draw alone decides between firing and not.
  w->armed = 1;
  script_rand({1});  // within 500: a coin toss fires
  em21_think_aim(e);
  EXPECT_EQ(e->state, 2);
  EXPECT_EQ(e->sub_state, 3) << "armed, it fires";

  // Both fields are set again so that the hit has something to clear: a zero afterwards can then
  // come just from em21_hit_step.
  w->armed = 1;
  w->reloading = 1;
  enemy_state_set(e, 0);
  hit(e, HitSpec{player, 1, 0, 0, 0});
  ASSERT_NE(em21_hit_step(e), 0);
  EXPECT_EQ(w->armed, 0);
  EXPECT_EQ(w->reloading, 0);
  // Distance and draw are the same as in the first think. Being unarmed is what turns the choice
  // from firing (state 2, sub-state 3) into arming (state 0, sub-state 1).
  script_rand({1});
  em21_think_aim(e);
  EXPECT_EQ(e->state, 0);
  EXPECT_EQ(e->sub_state, 1) << "it arms first";
}

TEST_F(Em21Kind, FireChanceByDifficultyAtMidRangeScriptedDraws) {
  EnemyObject* e = make(0x21);
  // Shots out of 32 draws, one entry for each difficulty: 8 is a quarter, 12 three eighths, 16 a
  // half and 24 three quarters.
  const int expected[4] = {8, 12, 16, 24};
  for (uint8_t d = 0; d < 4; ++d) {
    game_record().difficulty = d;
    int fires = 0;
    // Each value from 0 to 31 is drawn once, so the count is exact and not a sample.
    for (uint32_t draw = 0; draw < 32; ++draw) {
      e->target_distance = 700.0f;
      script_rand({draw});
      fires += em21_fire_check(e);
    }
    EXPECT_EQ(fires, expected[d]) << "difficulty " << int(d);
  }
}

TEST_F(Em21Kind, BeyondAThousandAndNotWhollyInViewOrBehindAWallItNeverFires) {
  EnemyObject* e = make(0x21);
  // Difficulty 3 fires most often, 24 times in 32 at mid range, so a count of zero here cannot be
  // put down to luck.
  game_record().difficulty = 3;
  Vu0ClipPlaneMatrix = Mat4{};  // every sphere lies across a plane: never wholly in view
  for (uint32_t draw = 0; draw < 32; ++draw) {
    e->target_distance = 1100.0f;
    script_rand({draw, draw});
    EXPECT_EQ(em21_fire_check(e), 0) << draw;
  }
  flat_floor(0.0f);
  wall_box(-50.0f, 40.0f, 50.0f, 60.0f);  // between the enemy at z 100 and the player at 0
  for (uint32_t draw = 0; draw < 32; ++draw) {
    // At 400 the distance alone would allow a shot on a coin toss, as in the first test, so here
    // the wall has to be what forbids it.
    e->target_distance = 400.0f;
    script_rand({draw, draw});
    EXPECT_EQ(em21_fire_check(e), 0) << draw;
  }
}

TEST_F(Em21Kind, ThePostedStrikeCooldownLiesBetweenSixteenAndSixtyOverAllResidues) {
  EnemyObject* e = make(0x21, 0, kEm21Posted);
  Em21KindWork* w = em21_work_of(e);
  ASSERT_NE(w, nullptr);
  uint16_t low = 0xffff, high = 0;
  // The second draw is 45000 + residue, which leaves exactly the residue when divided by 45. The
  // cooldown therefore runs over 45 values, from 16 up to 60: residue 44 gives 16 + 44 = 60.
  for (uint32_t residue = 0; residue < 45; ++residue) {
    aim_at_player(e);
    e->target_distance = 200.0f;
    // Cleared on each pass, because a cooldown still running from the last strike would keep this
    // one from happening.
    w->strike_cooldown = 0;
    script_rand({0, 45u * 1000u + residue});
    em21_think_post(e);
    EXPECT_EQ(e->state, 2) << residue;
    EXPECT_EQ(e->sub_state, 0) << residue;
    low = std::min(low, w->strike_cooldown);
    high = std::max(high, w->strike_cooldown);
  }
  EXPECT_EQ(low, 16);
  EXPECT_EQ(high, 60);
  // While it runs the posted em21 does not strike.
  script_rand({0, 0});
  // The cooldown from the last pass is left in place. The state is still 2 from that strike, so
  // this call has to choose something else for the check to pass.
  em21_think_post(e);
  EXPECT_NE(e->state, 2);
}

// Posted, with its target ahead: up to 300 away it strikes, past that it steps in.
TEST_F(Em21Kind, APostedEm21StrikesUpToThreeHundredAwayAndStepsInPastIt) {
  EnemyObject* e = make(0x21, 0, kEm21Posted);
  Em21KindWork* w = em21_work_of(e);
  ASSERT_NE(w, nullptr);
  struct Case {
    float distance;
    uint8_t state;
  };
  // The limit itself belongs to the strike: 300 gives state 2 and 301 gives state 1. With the
  // cooldown at zero, the distance decides.
  for (const Case c : {Case{300.0f, 2}, Case{301.0f, 1}}) {
    aim_at_player(e);
    e->target_distance = c.distance;
    w->strike_cooldown = 0;
    script_rand({0, 0});
    em21_think_post(e);
    EXPECT_EQ(e->state, c.state) << c.distance;
    EXPECT_EQ(e->parameter, 0) << c.distance;
  }
}

// The set-up posts an em21 in the two areas of its posts, and in no other.
TEST_F(Em21Kind, ItIsPostedInTheTwoPostAreasOnly) {
  struct Case {
    uint16_t area;
    bool posted;
  };
  // The two areas next to the posts on either side, 0xc0c and 0xc0f, show that the test is not a
  // wider range.
  for (const Case c :
       {Case{0xc0d, true}, Case{0xc0e, true}, Case{0xc0c, false}, Case{0xc0f, false}}) {
    // Written before make, because the enemy is posted while it is being set up.
    g_AreaState.area = c.area;
    EnemyObject* e = make(0x21);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(em21_posted(e), c.posted) << std::hex << c.area;
    enemy_remove(e);
    frame(2);
  }
  // The fixture's TearDown does not reset the area, so the test does it itself.
  g_AreaState.area = 0;
}

TEST_F(Em21Kind, ThePoseRepeatsItsMotionAndTakesNoHit) {
  // Its kind's controller plays single motions, which the scripted banks cannot give it: with
  // no motion loaded every motion ends at once.
  EnemyObject* e = make_enemy(0x21);
  ASSERT_NE(e, nullptr);
  // The posing bit has to be there before the first frame, which is the one that puts the enemy
  // into think mode 5.
  e->kind_bits = kEm21Posing;
  frame();
  EXPECT_EQ(e->think_mode, 5);
  follow(e);
  int starts = 0;
  for (int i = 0; i < 12; ++i) {
    frame();
    EXPECT_EQ(e->state, 6);
    EXPECT_EQ(e->no_hit_frames, 2);
    // Counts the frames that show a freshly started pose. As a motion with nothing loaded ends at
    // once, twelve frames have room for at least three starts.
    if (e->step == 1 && e->busy == 1 && e->hit_state == 4) ++starts;
    const HitVolume* v = e->hit_volumes[0].get();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->flags & 0x4) << "its volumes are off";
  }
  EXPECT_GE(starts, 3) << "the pose starts again after each motion";
}

TEST_F(Em21Kind, AGunnerKilledOffALedgeCountsItsDeathOnceAndIsDisposedOf) {
  EnemyObject* e = make(0x21, kGunner);
  // The player's count is compared with this value twice, after the killing hit and after the
  // whole fall, so a second count made on landing or on disposal would show.
  const uint32_t before = pl_block_of(player)->defeated;
  e->hp = 5;
  hit(e, HitSpec{player, 500, 0, 0, 0});
  script_rand({1, 1});
  frame();
  EXPECT_EQ(e->state, 3);
  EXPECT_EQ(e->sub_state, 38) << "the ledge fall";
  EXPECT_EQ(pl_block_of(player)->defeated, before + 1) << "its kill counts";
  follow(e);
  // Looks for the pointer in list 2 without reading the enemy through it, so it can still be asked
  // after the object has been freed.
  const auto listed = [&] { return obj_list_find(uint32_t(obj_list_of(2)), e, nullptr) != nullptr; };
  for (int i = 0; i < 1200 && listed(); ++i) frame();
  EXPECT_FALSE(listed()) << "the fall ends in a freed object";
  EXPECT_EQ(pl_block_of(player)->defeated, before + 1) << "once";
}

TEST_F(Em21Kind, AnEmptyChoiceSlotLeavesTheStateWordAsItIs) {
  struct Case {
    const char* name;
    uint8_t variant;
    uint8_t mode;
    uint8_t sub;
  };
  const Case cases[] = {{"mode 3, the gunner's sub-mode", kGunner, 3, 2},
                        {"mode 2, sub-mode 1", 0, 2, 1},
                        {"mode 4, the gunner's sub-mode", kGunner, 4, 2}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x21, c.variant);
    enemy_think_set(e, c.mode, c.sub);
    // State 5, sub-state 1, parameter 7 and step 9 are marks. An empty slot must write none of
    // them, so any change shows that a choice was made.
    enemy_state_set(e, 5, 1, 7);
    e->step = 9;
    script_rand({1, 1, 1, 1});
    em21_think(e);
    EXPECT_EQ(e->state, 5) << c.name;
    EXPECT_EQ(e->sub_state, 1) << c.name;
    EXPECT_EQ(e->parameter, 7) << c.name;
    EXPECT_EQ(e->step, 9) << c.name;
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em21Kind, TheShotPartsWorkPointerLetsGoOfAFreedEm21) {
  EnemyObject* e = make(0x21);
  // It takes a frame for em21_work to point at this enemy's work. After the removal it must read
  // null and not keep the old address.
  frame();
  EXPECT_EQ(em21_work(), em21_work_of(e));
  enemy_remove(e);
  frame(3);
  EXPECT_EQ(em21_work(), nullptr);
}

}  // namespace

namespace {

TEST_F(Em21Kind, APostedEm21StaysAtFiveHundredAndTakesNoHitFarFromThePlayerOrOffScreen) {
  struct Case {
    const char* name;
    float hdist;
    uint8_t exposed;
    bool hittable;
  };
  // Each refused row differs from the first in one value: the distance goes from 300 to 700, or
  // exposed goes from 1 to 0.
  const Case cases[] = {{"near, on screen", 300.0f, 1, true},
                        {"far from the player", 700.0f, 1, false},
                        {"off screen", 300.0f, 0, false}};
  for (const Case& c : cases) {
    EnemyObject* e = make(0x21, 0, kEm21Posted);
    Em21KindWork* w = em21_work_of(e);
    ASSERT_NE(w, nullptr);
    // Cleared so that a leftover no-hit period cannot be what turns the volumes off.
    e->no_hit_frames = 0;
    e->target_hdist = c.hdist;
    w->exposed = c.exposed;
    em21_post_step(e);
    em21_draw_cb_post(e);
    EXPECT_FLOAT_EQ(e->position.y, 500.0f) << c.name;
    const HitVolume* v = e->hit_volumes[0].get();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ((v->flags & 0x4) == 0, c.hittable) << c.name;
    // Distance plays no part in pushing: the far row takes no hit but is still pushed, while the
    // off-screen row is neither hit nor pushed.
    EXPECT_EQ((e->body_flags & 1) == 0, c.exposed != 0) << c.name << ": pushed only on screen";
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em21Kind, TheSignalFlagsLastOneFrame) {
  EnemyObject* e = make(0x21);
  Em21KindWork* w = em21_work_of(e);
  ASSERT_NE(w, nullptr);
  // Both flags are raised by hand before the frame, and a single frame must take both down.
  w->signal_flags = kEm21SignalFire | kEm21SignalLoad;
  frame();
  EXPECT_EQ(w->signal_flags & (kEm21SignalFire | kEm21SignalLoad), 0u);
}

}  // namespace
